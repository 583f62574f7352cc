// The update's temporary directory: ".velqa-launcher-update-" and ten random letters or digits,
// directly inside the system's temporary-files folder.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace velqa::update {

inline constexpr std::string_view kTemporaryDirectoryPrefix = ".velqa-launcher-update-";
inline constexpr std::size_t kTemporaryDirectoryRandomLength = 10;

// `random_characters(n)` draws n characters; injectable so tests can pin the name.
std::filesystem::path temporary_directory_path(
    const std::filesystem::path& temporary_files_folder,
    const std::function<std::string(std::size_t)>& random_characters);

}  // namespace velqa::update
