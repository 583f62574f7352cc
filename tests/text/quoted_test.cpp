/*
 * Checks the text-rendering helpers against a table and a few examples. quoted_form and
 * quoted_path_form must agree on every row except the apostrophe, which only the path form
 * escapes. plain_form must keep valid text as it is, and failure_line must have a fixed shape. The
 * UTF-8 helpers must replace invalid bytes lossily.
 */
#include "text/quoted.h"
#include "text/failure_line.h"
#include "text/path_text.h"

#include <gtest/gtest.h>

#include "text/utf8.h"

namespace velqa::text {
namespace {

// One row holds a raw input and the expected output of each quoting function for it; name is
// streamed into failures to tell the rows apart.
struct QuotedCase {
    const char* name;
    std::string input;
    std::string quoted;
    std::string quoted_path;
};

const QuotedCase kQuotedCases[] = {
    {"plain", "abc", R"("abc")", R"("abc")"},
    {"double quote", "a\"b", R"("a\"b")", R"("a\"b")"},
    {"backslash", R"(C:\Apps\Launcher)", R"("C:\\Apps\\Launcher")", R"("C:\\Apps\\Launcher")"},
    {"single quote", "it's", R"("it's")", R"("it\'s")"},
    {"tab cr lf nul", std::string("\t\r\n\0", 4), R"("\t\r\n\0")", R"("\t\r\n\0")"},
    {"other control", "\x01\x1b", R"("\u{1}\u{1b}")", R"("\u{1}\u{1b}")"},
    {"delete", "\x7f", R"("\u{7f}")", R"("\u{7f}")"},
    {"blank stays", "a b", R"("a b")", R"("a b")"},
    {"no-break space", "\u00a0", R"("\u{a0}")", R"("\u{a0}")"},
    {"soft hyphen", "\u00ad", R"("\u{ad}")", R"("\u{ad}")"},
    {"zero width space", "\u200b", R"("\u{200b}")", R"("\u{200b}")"},
    {"line separator", "\u2028", R"("\u{2028}")", R"("\u{2028}")"},
    {"byte order mark", "\ufeff", R"("\u{feff}")", R"("\u{feff}")"},
    {"lone combining mark", "\u0301", R"("\u{301}")", R"("\u{301}")"},
    {"combining mark after letter", "e\u0301", R"("e\u{301}")", R"("e\u{301}")"},
    {"private use", "\ue000", R"("\u{e000}")", R"("\u{e000}")"},
    {"unassigned", "\U000e0080", R"("\u{e0080}")", R"("\u{e0080}")"},
    // A skin-tone modifier is grapheme-break Extend but not Grapheme_Extend; ZWJ is Cf.
    {"emoji sequence", "\U0001f44d\U0001f3fd\u200d", "\"\U0001f44d\U0001f3fd\\u{200d}\"",
     "\"\U0001f44d\U0001f3fd\\u{200d}\""},
    {"letters of other scripts", "Grüße 日本", "\"Grüße 日本\"", "\"Grüße 日本\""},
};

// The path column is not fed the string itself: the input first becomes a filesystem path through
// path_from_text.
TEST(QuotedForm, MatchesTheTable) {
    for (const auto& c : kQuotedCases) {
        EXPECT_EQ(quoted_form(c.input), c.quoted) << c.name;
        EXPECT_EQ(quoted_path_form(path_from_text(c.input)), c.quoted_path) << c.name;
    }
}

// The apostrophe and double quotes that the quoted forms escape pass through plain_form untouched.
TEST(PlainForm, KeepsValidTextUnchanged) {
    EXPECT_EQ(plain_form(std::filesystem::path("/tmp/it's \"x\"")), "/tmp/it's \"x\"");
}

// The description is followed by "! ", a newline, " -> ", the error text and a final newline; the
// blank before the first newline is part of the expected shape.
TEST(FailureLine, HasTheFixedShape) {
    EXPECT_EQ(failure_line("Failed removing temp dir", "boom"),
              "Failed removing temp dir! \n -> boom\n");
}

TEST(Utf8, LossyReplacesEachMaximalInvalidPart) {
    // Overlong, surrogate, truncated and stray continuation bytes.
    EXPECT_EQ(to_utf8_lossy("\xc0\x80"), "\ufffd\ufffd");
    // An encoded surrogate likewise gives three replacements for its three bytes.
    EXPECT_EQ(to_utf8_lossy("\xed\xa0\x80"), "\ufffd\ufffd\ufffd");
    // A truncated three-byte sequence at the end collapses to a single replacement after the valid
    // 'a'.
    EXPECT_EQ(to_utf8_lossy("a\xe2\x82"), "a\ufffd");
    // A stray continuation byte is replaced, and the ASCII byte after it survives.
    EXPECT_EQ(to_utf8_lossy("\x80z"), "\ufffdz");
    EXPECT_TRUE(is_valid_utf8("\xf0\x9f\x91\x8d"));
    // F4 90 80 80 would encode a code point above U+10FFFF, so it is rejected.
    EXPECT_FALSE(is_valid_utf8("\xf4\x90\x80\x80"));
}

}  // namespace
}  // namespace velqa::text
