#include "platform/memory.h"

namespace velqa::platform {

// Large pages on Windows need a privilege the updater does not hold: no hint is given.
void prefer_large_pages(void*, std::size_t) {}

}  // namespace velqa::platform
