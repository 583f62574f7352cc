/*
 * Tests splitting and building command lines by the quoting rules written out in the case tables.
 * The functions work on UTF-16, while the tables are written and compared in UTF-8. The build
 * cases show when an argument gets quoted and when backslashes are doubled. The round-trip test
 * builds a line from awkward arguments and checks that splitting returns the program and every
 * argument unchanged.
 */
#include "platform/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/utf16.h"

namespace velqa::platform {
namespace {

std::vector<std::string> split(std::string_view line) {
    // Converts both ways with the lossy converters. The table literals are valid UTF-8, so nothing
    // is replaced for them.
    const auto elements = split_command_line(text::utf8_to_utf16_lossy(line));
    std::vector<std::string> out;
    for (const std::u16string& element : elements)
        out.push_back(text::utf16_to_utf8_lossy(element));
    return out;
}

struct SplitCase {
    const char* line;
    std::vector<std::string> elements;
};

// An empty line still yields one empty element, the program name. Backslashes count only before a
// quote: two backslashes and a quote give one backslash and a quote that toggles quoting, and
// three give one backslash and a literal quote.
const SplitCase kSplitCases[] = {
    {"", {""}},
    {"prog", {"prog"}},
    {"prog a b", {"prog", "a", "b"}},
    {"prog  \t a\t\tb  ", {"prog", "a", "b"}},
    {R"("C:\Program Files\v.exe" x)", {R"(C:\Program Files\v.exe)", "x"}},
    {R"(C:\dir\"odd x)", {R"(C:\dir\odd x)"}},  // the program name knows no escapes
    {R"(C:\"Program Files"\v.exe a)", {R"(C:\Program Files\v.exe)", "a"}},
    {R"(p "a b" c)", {"p", "a b", "c"}},
    {R"(p "" "")", {"p", "", ""}},
    {R"(p a"b c"d)", {"p", "ab cd"}},
    {R"(p a\b)", {"p", R"(a\b)"}},
    {R"(p a\\b)", {"p", R"(a\\b)"}},
    {R"(p a\"b)", {"p", R"(a"b)"}},
    {R"(p a\\"b c")", {"p", R"(a\b c)"}},
    {R"(p a\\\"b)", {"p", R"(a\"b)"}},
    {R"(p "a\\")", {"p", R"(a\)"}},
    {R"(p "a""b")", {"p", R"(a"b)"}},  // a doubled quote inside quotes is one quote
    {R"(p "a b)", {"p", "a b"}},       // an open quote runs to the end
    {"p \"a\tb\"", {"p", "a\tb"}},
    {"p -- -x", {"p", "--", "-x"}},
};

TEST(SplitCommandLine, FollowsTheCRunTimeRules) {
    for (const SplitCase& c : kSplitCases)
        EXPECT_EQ(split(c.line), c.elements) << c.line;
}

TEST(SplitCommandLine, KeepsALoneSurrogateForTheCallerToRefuse) {
    // A lone surrogate passes through splitting unchanged. Only command_line_as_text, which
    // converts to UTF-8, refuses it, while a proper surrogate pair converts.
    const std::u16string line = u"p a\xD800z b";
    const auto elements = split_command_line(line);
    ASSERT_EQ(elements.size(), 3u);
    EXPECT_EQ(elements[1], std::u16string(u"a\xD800z"));
    EXPECT_FALSE(command_line_as_text(elements));
    const std::vector<std::u16string> valid{u"p", u"\U0001F600", u""};
    EXPECT_EQ(*command_line_as_text(valid), (std::vector<std::string>{"p", "\U0001F600", ""}));
}

struct BuildCase {
    std::vector<std::string> arguments;
    const char* line;
};

// The program is always quoted. An argument is quoted only when it is empty or holds a space or
// tab. Backslashes are doubled only before a quote, including the closing quote that is added, as
// "a b\\" shows.
const BuildCase kBuildCases[] = {
    {{}, R"("taskkill")"},
    {{"/f", "/pid", "1234"}, R"("taskkill" /f /pid 1234)"},
    {{""}, R"("taskkill" "")"},
    {{"a b", "a\tb"}, "\"taskkill\" \"a b\" \"a\tb\""},
    {{R"(a"b)"}, R"("taskkill" a\"b)"},
    {{R"(a\"b)"}, R"("taskkill" a\\\"b)"},
    {{R"(a\b)"}, R"("taskkill" a\b)"},
    {{R"(a\)"}, R"("taskkill" a\)"},
    {{R"(a b\)"}, R"("taskkill" "a b\\")"},
    {{R"(1 /im explorer.exe)"}, R"("taskkill" "1 /im explorer.exe")"},
};

TEST(BuildCommandLine, QuotesAndEscapesAsThePartsSay) {
    for (const BuildCase& c : kBuildCases)
        EXPECT_EQ(build_command_line("taskkill", c.arguments), c.line) << c.line;
}

TEST(BuildCommandLine, SplittingGivesEveryArgumentBack) {
    // Mixes arguments with trailing backslashes, embedded quotes, bare whitespace, non-ASCII text
    // and a folder path that ends in a backslash.
    const std::vector<std::string> arguments{
        "",
        "plain",
        "a b",
        "\t",
        R"(")",
        R"(\")",
        R"(\\)",
        R"(a\)",
        R"(a b\)",
        R"(a\\ b\\)",
        R"("a b")",
        R"(x\"" y)",
        "\U0001F600 ü",
        "--",
        "-x",
        R"(C:\Apps\Velqa Launcher\)",
    };
    // A program path with a space checks that the program name needs its quotes too.
    const std::string line = build_command_line(R"(C:\Program Files\v.exe)", arguments);
    std::vector<std::string> expected{R"(C:\Program Files\v.exe)"};
    expected.insert(expected.end(), arguments.begin(), arguments.end());
    EXPECT_EQ(split(line), expected) << line;
}

}  // namespace
}  // namespace velqa::platform
