#include "platform/system_random.h"

#include <windows.h>

#include <bcrypt.h>

#include <random>

namespace velqa::platform {

void fill_from_system(std::span<std::uint32_t> words) {
    const NTSTATUS status =
        ::BCryptGenRandom(nullptr, reinterpret_cast<PUCHAR>(words.data()),
                          static_cast<ULONG>(words.size_bytes()), BCRYPT_USE_SYSTEM_PREFERRED_RNG);
    if (status >= 0)
        return;
    std::random_device source;  // the C run time's own system source, should the first refuse
    for (auto& word : words)
        word = source();
}

}  // namespace velqa::platform
