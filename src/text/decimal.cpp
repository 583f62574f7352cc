/*
 * Turns a text made only of ASCII digits into its 64-bit value.
 */
#include "text/decimal.h"

#include <algorithm>
#include <charconv>

namespace velqa::text {

std::optional<std::uint64_t> parse_decimal_digits(std::string_view text) {
    if (text.empty() || !std::all_of(text.begin(), text.end(), is_ascii_digit))
        return std::nullopt;
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars reports a value beyond 64 bits, such as 18446744073709551616, as out of range,
    // and that text gives nothing.
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

}  // namespace velqa::text
