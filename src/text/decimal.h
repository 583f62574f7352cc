// Plain decimal numbers: ASCII digits only, no sign, no blanks, no prefix.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace velqa::text {

inline bool is_ascii_digit(char c) {
    return c >= '0' && c <= '9';
}

// The value of a text made only of digits; nothing for any other text or one beyond 64 bits.
std::optional<std::uint64_t> parse_decimal_digits(std::string_view text);

}  // namespace velqa::text
