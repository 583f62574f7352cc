// Starting a program file detached, shared by the starts by name and the start of a held
// program. Only the Windows implementation files include this header.
#pragma once

#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "base/expected.h"
#include "platform/os_error.h"

namespace velqa::platform::windows {

// ERROR_INVALID_PARAMETER when a text holds a NUL, which would cut the command line short, or
// the program name holds a double quote, which would end its quotes early and let the rest of
// the name pass as further arguments.
Expected<void, OsError> check_command_texts(std::string_view program,
                                            std::span<const std::string> arguments);

// CreateProcessW of `file`, with the command line built from `program` and `arguments`: handles
// inherited, CREATE_UNICODE_ENVIRONMENT alone, this process's environment, working folder and
// standard handles. The child's two handles are closed at once; it is never waited for.
Expected<void, OsError> start_detached(const std::filesystem::path& file, std::string_view program,
                                       std::span<const std::string> arguments);

}  // namespace velqa::platform::windows
