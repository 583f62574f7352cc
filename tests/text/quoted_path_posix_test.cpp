// The path forms of the host: invalid bytes on POSIX.
#include <gtest/gtest.h>

#include "text/join_path.h"
#include "text/path_text.h"
#include "text/quoted.h"

namespace velqa::text {
namespace {

TEST(QuotedPathForm, EscapesEachInvalidByte) {
    // 0xFF is never valid UTF-8, and 0xC3 followed by '(' is a cut sequence. The quoted form
    // escapes each byte as \x with two hex digits, and the plain form puts one U+FFFD for each.
    const std::filesystem::path path(std::string("/tmp/a\xff\xc3(b"));
    EXPECT_EQ(quoted_path_form(path), R"("/tmp/a\xFF\xC3(b")");
    EXPECT_EQ(plain_form(path), "/tmp/a\ufffd\ufffd(b");
}

TEST(PathToText, RefusesInvalidUtf8) {
    std::string text;
    EXPECT_TRUE(path_to_text(std::filesystem::path("/tmp/ok"), text));
    EXPECT_EQ(text, "/tmp/ok");
    // 0x80 is a continuation byte with no lead byte, so the path is refused.
    EXPECT_FALSE(path_to_text(std::filesystem::path(std::string("/tmp/\x80")), text));
}

TEST(JoinPath, AddsOneSeparatorOnlyWhenNeeded) {
    // A separator is added only when the base does not already end in one. An empty base gives the
    // name alone.
    EXPECT_EQ(join_path("/opt/app", "x"), "/opt/app/x");
    EXPECT_EQ(join_path("/opt/app/", "x"), "/opt/app/x");
    EXPECT_EQ(join_path("", "x"), "x");
}

}  // namespace
}  // namespace velqa::text
