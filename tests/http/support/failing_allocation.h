// A global operator new that fails on request, for tests of what a failed allocation becomes.
// Linking this file replaces the program's operator new and delete; only the arming thread's
// allocations are counted.
#pragma once

#include <cstddef>

namespace velqa::testing {

// Makes the `count`-th allocation of this thread from now on throw std::bad_alloc (1: the next
// one); 0 disarms.
void fail_allocation(std::size_t count);
// Whether the failure armed last has happened.
bool allocation_failed();

}  // namespace velqa::testing
