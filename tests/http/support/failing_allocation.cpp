#include "support/failing_allocation.h"

#include <cstdlib>
#include <new>

namespace velqa::testing {
namespace {

thread_local std::size_t t_countdown = 0;
thread_local bool t_failed = false;

void* allocate(std::size_t size) {
    if (t_countdown != 0 && --t_countdown == 0) {
        t_failed = true;
        throw std::bad_alloc();
    }
    void* block = std::malloc(size == 0 ? 1 : size);
    if (!block)
        throw std::bad_alloc();
    return block;
}

void* allocate_or_null(std::size_t size) noexcept {
    try {
        return allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

}  // namespace

void fail_allocation(std::size_t count) {
    t_countdown = count;
    t_failed = false;
}

bool allocation_failed() {
    return t_failed;
}

}  // namespace velqa::testing

// Every plain form is replaced, so that no block of this allocator reaches the runtime's delete.
void* operator new(std::size_t size) {
    return velqa::testing::allocate(size);
}
void* operator new[](std::size_t size) {
    return velqa::testing::allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return velqa::testing::allocate_or_null(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return velqa::testing::allocate_or_null(size);
}
void operator delete(void* block) noexcept {
    std::free(block);
}
void operator delete[](void* block) noexcept {
    std::free(block);
}
void operator delete(void* block, std::size_t) noexcept {
    std::free(block);
}
void operator delete[](void* block, std::size_t) noexcept {
    std::free(block);
}
void operator delete(void* block, const std::nothrow_t&) noexcept {
    std::free(block);
}
void operator delete[](void* block, const std::nothrow_t&) noexcept {
    std::free(block);
}
