// Hints to the system about large memory blocks. A hint that cannot be given is dropped.
#pragma once

#include <cstddef>

namespace velqa::platform {

// Asks that a large block be backed by large pages where the system offers them: filling a
// block of hundreds of megabytes page by page costs more than receiving its contents.
void prefer_large_pages(void* block, std::size_t size);

}  // namespace velqa::platform
