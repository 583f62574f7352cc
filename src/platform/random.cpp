/*
 * Gives each thread its own 64-bit Mersenne Twister, seeded once from eight words of the operating
 * system's random source, and draws the alphanumeric characters from it.
 */
#include "platform/random.h"

#include <array>
#include <cstdint>

#include "platform/system_random.h"

namespace velqa::platform {
namespace {

std::mt19937_64 seeded_generator() {
    std::array<std::uint32_t, 8> seed{};
    fill_from_system(seed);
    std::seed_seq sequence(seed.begin(), seed.end());
    return std::mt19937_64(sequence);
}

}  // namespace

std::string random_alphanumeric(std::size_t count) {
    thread_local std::mt19937_64 generator = seeded_generator();
    return random_alphanumeric(generator, count);
}

}  // namespace velqa::platform
