// A check each host's platform test support defines: whether an open file's handle stays out of
// the programs this process starts (close-on-exec on POSIX, not inheritable on Windows).
#pragma once

#include "platform/file.h"

namespace velqa::platform::testing {

bool stays_in_this_process(const File& file);

}  // namespace velqa::platform::testing
