/*
 * Tests that parse_decimal_digits accepts only strings of ASCII digits whose value fits in 64
 * bits. Leading zeros pass, and 18446744073709551615 passes while one more overflows. Empty text,
 * signs, surrounding or inner spaces, a hex prefix and digits from other scripts all give nullopt.
 */
#include "text/decimal.h"

#include <gtest/gtest.h>

namespace velqa::text {
namespace {

TEST(ParseDecimalDigits, TakesOnlyPlainDigits) {
    const std::pair<std::string_view, std::optional<std::uint64_t>> cases[] = {
        {"0", 0},
        {"42", 42},
        {"007", 7},
        {"18446744073709551615", UINT64_MAX},
        {"18446744073709551616", std::nullopt},
        {"", std::nullopt},
        {"+5", std::nullopt},
        {"-1", std::nullopt},
        {" 5", std::nullopt},
        {"5 ", std::nullopt},
        {"1 2", std::nullopt},
        {"0x1f", std::nullopt},
        {"١٢", std::nullopt},  // other scripts' digits are no digits
    };
    for (const auto& [text, value] : cases)
        EXPECT_EQ(parse_decimal_digits(text), value) << text;
}

}  // namespace
}  // namespace velqa::text
