#include "platform/system_random.h"

#include <random>

namespace velqa::platform {

void fill_from_system(std::span<std::uint32_t> words) {
    std::random_device source;  // getrandom on Linux
    for (auto& word : words)
        word = source();
}

}  // namespace velqa::platform
