/*
 * Asks the kernel to back the page-aligned part of a block with huge pages, as a hint whose result
 * is ignored.
 */
#include "platform/memory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace velqa::platform {

void prefer_large_pages(void* block, std::size_t size) {
    const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto start = reinterpret_cast<std::uintptr_t>(block);
    // Rounds start up to a page boundary: with 4096-byte pages, 0x1010 becomes 0x2000, skipping
    // 4080 bytes, so a block of 4080 bytes or less is left alone.
    const std::uintptr_t aligned = (start + page - 1) & ~(page - 1);
    if (aligned - start >= size)
        return;
    ::madvise(reinterpret_cast<void*>(aligned), size - (aligned - start), MADV_HUGEPAGE);
}

}  // namespace velqa::platform
