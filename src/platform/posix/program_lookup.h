// Finding the file a program name stands for. Only the POSIX implementation files and their
// tests include this header.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "base/expected.h"
#include "platform/os_error.h"

namespace velqa::platform::posix {

// A name with a "/" is used unchanged. A bare name is looked for in `own_folder` first, then in
// each folder of `search_path` (a PATH value: ":"-separated, an empty element meaning the working
// directory); the first executable file found wins. ENOENT when none holds it.
Expected<std::filesystem::path, OsError> find_program(
    std::string_view program, const std::optional<std::filesystem::path>& own_folder,
    std::string_view search_path);

// The folder that holds this program's executable, when the system can tell.
std::optional<std::filesystem::path> own_folder();

// PATH, or the system's default search path when PATH is unset.
std::string search_path();

}  // namespace velqa::platform::posix
