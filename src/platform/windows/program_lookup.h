// Finding the file a program name stands for. Only the Windows implementation files and their
// tests include this header.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "base/expected.h"
#include "platform/os_error.h"

namespace velqa::platform::windows {

// A name with a separator ("\" or "/") is used unchanged. A bare name gets ".exe" when it holds
// no dot and is looked for in each of `folders` in turn; the first existing file wins.
// ERROR_FILE_NOT_FOUND when none holds it.
Expected<std::filesystem::path, OsError> find_program(
    std::string_view program, const std::vector<std::filesystem::path>& folders);

// Where a bare name is looked for: this program's own folder, the system folder, the Windows
// folder, then each folder of PATH.
std::vector<std::filesystem::path> program_folders();

}  // namespace velqa::platform::windows
