/*
 * Resolves the per-user data folder and the temporary folder from environment variables, accepting
 * a variable only when it holds an absolute path.
 */
#include "platform/folders.h"

#include <cstdlib>

namespace velqa::platform {
namespace {

// Unset and relative values both count as absent, so TMPDIR=tmp falls back just like an unset
// TMPDIR.
std::optional<std::filesystem::path> absolute_variable(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr)
        return std::nullopt;
    std::filesystem::path path(value);
    if (!path.is_absolute())
        return std::nullopt;
    return path;
}

}  // namespace

std::optional<std::filesystem::path> local_app_data_folder() {
    if (auto data_home = absolute_variable("XDG_DATA_HOME"))
        return data_home;
    // Used only when XDG_DATA_HOME is unusable; HOME=/home/u gives /home/u/.local/share.
    if (auto home = absolute_variable("HOME"))
        return *home / ".local" / "share";
    return std::nullopt;
}

std::filesystem::path temporary_files_folder() {
    if (auto tmpdir = absolute_variable("TMPDIR"))
        return *tmpdir;
    return "/tmp";
}

}  // namespace velqa::platform
