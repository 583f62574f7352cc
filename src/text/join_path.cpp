/*
 * Joins a directory text and a name with the host's preferred separator.
 */
#include "text/join_path.h"

#include <filesystem>

namespace velqa::text {

std::string join_path(std::string_view directory, std::string_view name) {
    constexpr char kSeparator = static_cast<char>(std::filesystem::path::preferred_separator);
    // On POSIX kSeparator is also '/', so only Windows accepts a backslash as well; "dir" and "a"
    // give "dir/a" on POSIX and "dir\a" on Windows.
    const bool ends_in_separator =
        !directory.empty() && (directory.back() == '/' || directory.back() == kSeparator);
    std::string out(directory);
    if (!directory.empty() && !ends_in_separator)
        out.push_back(kSeparator);
    out.append(name);
    return out;
}

}  // namespace velqa::text
