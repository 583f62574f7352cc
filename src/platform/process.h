// Programs: start one detached, end the old launcher, end this process.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "base/expected.h"
#include "platform/os_error.h"

namespace velqa::platform {

// Starts a program with arguments, inheriting the working directory, the environment and the
// three standard streams; the child is never waited for. A name without a separator is looked
// for in this program's own folder first, then in the system's program folders and search path;
// a name with a separator is used unchanged. Fails with the system's error when it cannot start.
Expected<void, OsError> start_program(std::string_view program,
                                      std::span<const std::string> arguments);

// Asks the system to end the old launcher by its process id text, without waiting for it
// (Windows: "taskkill" "/f" "/pid" <pid>). Fails only when the terminating program cannot be
// started; whether the launcher ended is not learnt.
Expected<void, OsError> stop_old_launcher(std::string_view process_id);

// Flushes standard output and ends the process with every thread at once.
[[noreturn]] void exit_process(int code);

}  // namespace velqa::platform
