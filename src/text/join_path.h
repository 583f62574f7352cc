// Paths made as texts: a directory text and a name joined with the host's separator.
#pragma once

#include <string>
#include <string_view>

namespace velqa::text {

// Adds no separator when the directory is empty or already ends in one (a slash, or on Windows
// also a backslash).
std::string join_path(std::string_view directory, std::string_view name);

}  // namespace velqa::text
