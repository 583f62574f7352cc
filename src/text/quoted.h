// The printed forms of values in progress and failure lines.
//
// Quoted form: the text between double quotes; a double quote and a backslash get a backslash in
// front; tab, line feed, carriage return and NUL show as \t \n \r \0; any other character that is
// not printable or that extends a grapheme shows as \u{hex}. Quoted path form: the same, except
// that a single quote also gets a backslash, and the parts of a name that are not valid text show
// escaped (a byte as \xHH on POSIX, a lone UTF-16 surrogate as \u{hex} on Windows). Plain form:
// the value unchanged, with each invalid part replaced by U+FFFD.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace velqa::text {

std::string quoted_form(std::string_view text);

std::string quoted_path_form(const std::filesystem::path& path);

std::string plain_form(const std::filesystem::path& path);

// Character properties behind the quoted form (exposed for tests).
bool is_printable(char32_t code_point);
bool is_grapheme_extend(char32_t code_point);

}  // namespace velqa::text
