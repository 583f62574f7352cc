#include "text/utf16.h"

#include <gtest/gtest.h>

namespace velqa::text {
namespace {

TEST(Utf16, ConvertsEveryPlaneBothWays) {
    const std::string text = "a\u00fc\u20ac\U0001F600";
    const std::u16string units = u"a\u00fc\u20ac\U0001F600";
    EXPECT_EQ(utf8_to_utf16_lossy(text), units);
    std::string back;
    ASSERT_TRUE(utf16_to_utf8(units, back));
    EXPECT_EQ(back, text);
    EXPECT_EQ(utf16_to_utf8_lossy(units), text);
}

TEST(Utf16, ALoneSurrogateIsNoText) {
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
        std::string out = "unchanged";
        EXPECT_FALSE(utf16_to_utf8(c.units, out));
        EXPECT_EQ(out, "unchanged");
        EXPECT_EQ(utf16_to_utf8_lossy(c.units), c.lossy);
    }
}

TEST(Utf16, InvalidUtf8BecomesReplacementCharacters) {
    EXPECT_EQ(utf8_to_utf16_lossy("a\xff"
                                  "b"),
              u"a\uFFFDb");
    EXPECT_EQ(utf8_to_utf16_lossy("\xe2\x82"), u"\uFFFD");
    EXPECT_EQ(utf8_to_utf16_lossy(std::string("\0", 1)), std::u16string(1, u'\0'));
}

}  // namespace
}  // namespace velqa::text
