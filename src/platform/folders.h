// The system's well-known folders.
#pragma once

#include <filesystem>
#include <optional>

namespace velqa::platform {

// The user's local application-data folder; nothing when the system cannot name it.
std::optional<std::filesystem::path> local_app_data_folder();

// The temporary-files folder.
std::filesystem::path temporary_files_folder();

}  // namespace velqa::platform
