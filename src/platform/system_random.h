// The operating system's random source, for seeding. Only the platform's own files include this
// header.
#pragma once

#include <cstdint>
#include <span>

namespace velqa::platform {

// Fills `words` from the system's random source (getrandom on Linux, BCryptGenRandom on Windows).
void fill_from_system(std::span<std::uint32_t> words);

}  // namespace velqa::platform
