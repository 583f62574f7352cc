/*
 * Tests the UTF-16 conversions in two shapes. Little-endian byte vectors are decoded either
 * strictly, giving an optional that is empty on a lone surrogate, or lossily. std::u16string units
 * are converted strictly through an out-parameter that must stay untouched on failure, or lossily.
 * Encoding from UTF-8 is checked too, including invalid input turned into U+FFFD.
 */
#include "text/utf16.h"

#include <gtest/gtest.h>

namespace velqa::text {
namespace {

// Builds a byte vector from small integers so the cases can spell out little-endian pairs; every
// value given is below 256.
std::vector<std::byte> bytes_of(std::initializer_list<unsigned> values) {
    std::vector<std::byte> out;
    for (unsigned v : values)
        out.push_back(static_cast<std::byte>(v));
    return out;
}

// strict is nullopt where strict decoding must refuse the input; lossy is always a string.
struct Utf16Case {
    const char* name;
    std::vector<std::byte> bytes;
    std::optional<std::string> strict;
    std::string lossy;
};

// Units are low byte first: {0xE9, 0} is U+00E9, {0xE5, 0x65} is U+65E5, and the pair D83D DE00 is
// U+1F600. An odd trailing byte is dropped in both modes rather than counted as an error. Each
// unpaired surrogate becomes one U+FFFD, so a high surrogate followed by a full pair gives U+FFFD
// and then the pair's character.
const Utf16Case kCases[] = {
    {"empty", {}, "", ""},
    {"ascii", bytes_of({'A', 0, 'b', 0}), "Ab", "Ab"},
    {"two and three bytes", bytes_of({0xE9, 0, 0xE5, 0x65}), "é日", "é日"},
    {"surrogate pair", bytes_of({0x3D, 0xD8, 0x00, 0xDE}), "\U0001F600", "\U0001F600"},
    {"nul", bytes_of({0, 0}), std::string(1, '\0'), std::string(1, '\0')},
    {"odd last byte", bytes_of({'A', 0, 'B'}), "A", "A"},
    {"lone high", bytes_of({0x3D, 0xD8, 'x', 0}), std::nullopt, "\uFFFDx"},
    {"lone high at end", bytes_of({'x', 0, 0x3D, 0xD8}), std::nullopt, "x\uFFFD"},
    {"lone low", bytes_of({0x00, 0xDE}), std::nullopt, "\uFFFD"},
    {"two highs", bytes_of({0x3D, 0xD8, 0x3D, 0xD8, 0x00, 0xDE}), std::nullopt, "\uFFFD\U0001F600"},
};

TEST(Utf16, DecodesStrictlyAndLossily) {
    for (const Utf16Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // strict is an optional, so comparing it with nullopt checks the refusal.
        EXPECT_EQ(utf16le_to_utf8(c.bytes), c.strict);
        EXPECT_EQ(utf16le_to_utf8_lossy(c.bytes), c.lossy);
    }
}

TEST(Utf16, EncodesUtf8) {
    // Each ASCII character encodes to its own byte followed by a zero byte.
    EXPECT_EQ(utf8_to_utf16le("2.0.0"), bytes_of({'2', 0, '.', 0, '0', 0, '.', 0, '0', 0}));
    EXPECT_EQ(utf8_to_utf16le("é\U0001F600"), bytes_of({0xE9, 0, 0x3D, 0xD8, 0x00, 0xDE}));
    // The invalid byte 0xFF becomes U+FFFD, written low byte first as FD FF.
    EXPECT_EQ(utf8_to_utf16le("a\xFF"), bytes_of({'a', 0, 0xFD, 0xFF}));
    EXPECT_TRUE(utf8_to_utf16le("").empty());
}

// One-, two-, three- and four-byte UTF-8 characters are included, the last needing a surrogate
// pair, and each direction is checked strictly and lossily.
TEST(Utf16Units, ConvertsEveryPlaneBothWays) {
    const std::string text = "a\u00fc\u20ac\U0001F600";
    const std::u16string units = u"a\u00fc\u20ac\U0001F600";
    EXPECT_EQ(utf8_to_utf16_lossy(text), units);
    std::string back;
    ASSERT_TRUE(utf16_to_utf8(units, back));
    EXPECT_EQ(back, text);
    EXPECT_EQ(utf16_to_utf8_lossy(units), text);
}

TEST(Utf16Units, ALoneSurrogateIsNoText) {
    struct Case {
        std::u16string units;
        const char* lossy;
    };
    const Case cases[] = {
        {u"a\xD800", "a\uFFFD"},
        {u"\xDC00z", "\uFFFDz"},
        {u"\xD800\xD800\xDC00", "\uFFFD\U00010000"},
        {u"\xDBFF", "\uFFFD"},
    };
    for (const Case& c : cases) {
        // The sentinel text checks that a failed strict conversion leaves the output string as it
        // was.
        std::string out = "unchanged";
        EXPECT_FALSE(utf16_to_utf8(c.units, out));
        EXPECT_EQ(out, "unchanged");
        EXPECT_EQ(utf16_to_utf8_lossy(c.units), c.lossy);
    }
}

TEST(Utf16Units, InvalidUtf8BecomesReplacementCharacters) {
    EXPECT_EQ(utf8_to_utf16_lossy("a\xff"
                                  "b"),
              u"a\uFFFDb");
    // A truncated sequence at the end becomes a single U+FFFD.
    EXPECT_EQ(utf8_to_utf16_lossy("\xe2\x82"), u"\uFFFD");
    // An embedded NUL is a real character and is kept; the length is passed explicitly so the
    // string holds it.
    EXPECT_EQ(utf8_to_utf16_lossy(std::string("\0", 1)), std::u16string(1, u'\0'));
}

}  // namespace
}  // namespace velqa::text
