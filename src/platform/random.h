// Random characters from a per-thread generator seeded from the operating system.
#pragma once

#include <cstddef>
#include <random>
#include <string>
#include <string_view>

namespace velqa::platform {

inline constexpr std::string_view kAlphanumerics =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

// `count` characters drawn independently and uniformly from the 62 letters and digits.
template <typename Generator>
std::string random_alphanumeric(Generator& generator, std::size_t count) {
    std::uniform_int_distribution<std::size_t> pick(0, kAlphanumerics.size() - 1);
    std::string out(count, '\0');
    for (char& c : out)
        c = kAlphanumerics[pick(generator)];
    return out;
}

// The same, from the calling thread's own generator, seeded from the operating system.
std::string random_alphanumeric(std::size_t count);

}  // namespace velqa::platform
