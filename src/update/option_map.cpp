/*
 * Hashes option names by combining the standard string hash with one seed drawn per process, then
 * spreading the result through a mixer.
 */
#include "update/option_map.h"

#include <functional>
#include <random>

namespace velqa::update {
namespace {

std::uint64_t process_seed() {
    // Initialised once, on first use, so every hash in the process uses the same seed; two draws
    // are combined into 64 bits.
    static const std::uint64_t seed = [] {
        std::random_device device;
        return (static_cast<std::uint64_t>(device()) << 32) ^ device();
    }();
    return seed;
}

// splitmix64's finaliser: spreads the seed through every bit of the hash.
std::uint64_t mix(std::uint64_t x) {
    x += 0x9e3779b97f4a7c15ULL;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
    return x ^ (x >> 31);
}

}  // namespace

std::size_t SeededStringHash::operator()(std::string_view text) const {
    return static_cast<std::size_t>(mix(std::hash<std::string_view>{}(text) ^ process_seed()));
}

}  // namespace velqa::update
