#include "update/temporary_directory.h"

namespace velqa::update {

std::filesystem::path temporary_directory_path(
    const std::filesystem::path& temporary_files_folder,
    const std::function<std::string(std::size_t)>& random_characters) {
    const std::string name =
        std::string(kTemporaryDirectoryPrefix) + random_characters(kTemporaryDirectoryRandomLength);
    // The folder's text may itself be invalid Unicode: join the native forms, check the text later.
    std::filesystem::path::string_type joined = temporary_files_folder.native();
    const auto separator = std::filesystem::path::preferred_separator;
    if (!joined.empty() && joined.back() != separator && joined.back() != '/')
        joined += separator;
    joined += std::filesystem::path(name).native();
    return joined;
}

}  // namespace velqa::update
