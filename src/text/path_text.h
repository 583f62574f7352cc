// Paths as UTF-8 texts, where the update hands its texts to the system and takes names back.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace velqa::text {

// The text of a path when it is valid Unicode, as UTF-8; false otherwise, `text` untouched.
bool path_to_text(const std::filesystem::path& path, std::string& text);

// The path that a UTF-8 text names. Use it rather than path(std::string), which reads the text in
// the system's ANSI code page on Windows.
std::filesystem::path path_from_text(std::string_view text);

}  // namespace velqa::text
