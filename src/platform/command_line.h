// Windows command lines, as pure functions (no system call), so that both directions can be
// checked on any host. Splitting follows the Microsoft C run time: blanks and tabs outside double
// quotes separate arguments, double quotes group (a doubled quote inside quotes is a literal
// one), and backslashes escape a double quote only right before it; the program name, the first
// element, ends at its closing quote or first blank, backslashes being plain there. Building
// quotes every argument so that this splitting gives it back unchanged.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velqa::platform {

// Every element of `line`, the program name first.
std::vector<std::u16string> split_command_line(std::u16string_view line);

// "<program>" followed by each argument after one blank. An argument that is empty or holds a
// blank or a tab is put between double quotes; a double quote gets a backslash in front and the
// backslashes right before it are doubled, and so are those at the end of a quoted argument.
std::string build_command_line(std::string_view program, std::span<const std::string> arguments);

// The elements as UTF-8 text, or nothing when one of them holds a lone UTF-16 surrogate.
std::optional<std::vector<std::string>> command_line_as_text(
    std::span<const std::u16string> elements);

}  // namespace velqa::platform
