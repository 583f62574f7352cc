// Starting a program file detached, shared by the starts by name and the start of a held
// program. Only the POSIX implementation files include this header.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "base/expected.h"
#include "platform/os_error.h"

namespace velqa::platform::posix {

// EINVAL when a text holds a NUL, which would cut a name or an argument short and run something
// other than what was asked.
Expected<void, OsError> check_command_texts(std::string_view name,
                                            std::span<const std::string> arguments);

// Runs `file` with `name` as the first argument and `arguments` after it, the environment of
// this process, no blocked signals and SIGPIPE at its default action. `kept_descriptor`, unless
// it is -1, stays open in the child across the exec even when it is marked close-on-exec here.
// The exec's own failure is the error; the child is never waited for.
Expected<void, OsError> start_detached(const char* file, std::string_view name,
                                       std::span<const std::string> arguments,
                                       int kept_descriptor = -1);

}  // namespace velqa::platform::posix
