// Opening a regular file for reading below a folder descriptor, for the POSIX implementations:
// a FIFO, a socket or a device in its place is refused with EINVAL and a folder with EISDIR, at
// once, without waiting for a writer or touching the device beyond the open itself.
#pragma once

#include "base/expected.h"
#include "platform/file.h"
#include "platform/os_error.h"

namespace velqa::platform::posix {

// `folder` is a directory descriptor or AT_FDCWD; `flags` adds to O_RDONLY (O_NOFOLLOW, say).
Expected<File, OsError> open_regular_file(int folder, const char* name, int flags = 0);

}  // namespace velqa::platform::posix
