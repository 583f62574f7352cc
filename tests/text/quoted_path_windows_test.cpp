// The path forms of the host: lone UTF-16 surrogates and backslashes on Windows.
#include <gtest/gtest.h>

#include "text/join_path.h"
#include "text/path_text.h"
#include "text/quoted.h"

namespace velqa::text {
namespace {

// The path holds a high surrogate followed by a quote instead of its low half, so it is not valid
// UTF-16.
const std::filesystem::path kLoneSurrogate(std::wstring(L"C:\\a\xD800'b"));

TEST(QuotedPathForm, WritesALoneSurrogateEscaped) {
    EXPECT_EQ(quoted_path_form(kLoneSurrogate), R"("C:\\a\u{d800}\'b")");
}

TEST(PlainForm, WritesALoneSurrogateAsTheReplacementCharacter) {
    // The plain form does no escaping and puts U+FFFD for the lone unit. The second check shows a
    // quote and a valid ü pass unchanged.
    EXPECT_EQ(plain_form(kLoneSurrogate), "C:\\a\ufffd'b");
    EXPECT_EQ(plain_form(path_from_text("C:\\Users\\it's \u00fc")), "C:\\Users\\it's \u00fc");
}

TEST(PathToText, RefusesALoneSurrogate) {
    // On failure the output text keeps its previous value.
    std::string text = "unchanged";
    EXPECT_FALSE(path_to_text(kLoneSurrogate, text));
    EXPECT_EQ(text, "unchanged");
    // A surrogate pair that is correctly ordered converts, here to the 4-byte UTF-8 form of
    // U+1F600.
    EXPECT_TRUE(path_to_text(std::filesystem::path(L"C:\\\u00fc\U0001F600"), text));
    EXPECT_EQ(text, "C:\\\u00fc\U0001F600");
}

TEST(PathFromText, ReadsUtf8WhateverTheCodePage) {
    // The text is read as UTF-8 whatever the process's ANSI code page is.
    EXPECT_EQ(path_from_text("C:\\Gr\u00fc\u00dfe \U0001F600").native(),
              L"C:\\Gr\u00fc\u00dfe \U0001F600");
}

TEST(JoinPath, AddsABackslashUnlessTheTextEndsInASeparator) {
    EXPECT_EQ(join_path("C:\\Apps\\Launcher", "x"), "C:\\Apps\\Launcher\\x");
    EXPECT_EQ(join_path("C:\\Apps\\Launcher\\", "x"), "C:\\Apps\\Launcher\\x");
    // A forward slash also counts as a separator on Windows, so no backslash is added after
    // "C:/Apps/".
    EXPECT_EQ(join_path("C:/Apps/", "x"), "C:/Apps/x");
    EXPECT_EQ(join_path("", "x"), "x");
}

}  // namespace
}  // namespace velqa::text
