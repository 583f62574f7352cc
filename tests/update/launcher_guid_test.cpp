/*
 * Tests launcher_guid_from_arguments, which drops the first three bytes of an argument string
 * whatever they hold and returns the rest as a view into that same string. It fails with TooShort
 * under three bytes, and with InsideCharacter when offset 3 falls inside a multi-byte UTF-8
 * character. Otherwise the remainder is kept byte for byte, blanks, quotes and backslashes
 * included.
 */
#include "update/launcher_guid.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace velqa::update {
namespace {

struct CutCase {
    const char* name;
    std::string arguments;
    // Holds either the expected remainder or the error the cut must give.
    Expected<std::string, GuidCutError> guid;
};

// "/x " is exactly three bytes and yields an empty remainder. A four-byte character at offset 0
// spans the cut, while a three-byte first character ends right at it, so nothing is split.
const CutCase kCutCases[] = {
    {"empty", "", unexpected(GuidCutError::TooShort)},
    {"one byte", "/", unexpected(GuidCutError::TooShort)},
    {"two bytes", "/x", unexpected(GuidCutError::TooShort)},
    {"exactly three bytes", "/x ", std::string()},
    {"the usual form", "/x {6C2B8E1A-0F6B-4D3E-9A55-0E3C7C8B2F41}",
     std::string("{6C2B8E1A-0F6B-4D3E-9A55-0E3C7C8B2F41}")},
    {"first three bytes whatever they hold", std::string("\0\n\"G", 4), std::string("G")},
    {"two-byte character across offset 3", "ab\xC3\xA9x",
     unexpected(GuidCutError::InsideCharacter)},
    {"three-byte character across offset 3", "ab\xE6\x97\xA5",
     unexpected(GuidCutError::InsideCharacter)},
    {"four-byte character at the start", "\xF0\x9F\x98\x80x",
     unexpected(GuidCutError::InsideCharacter)},
    {"two-byte character before offset 3", "a\xC3\xA9{G}", std::string("{G}")},
    {"three-byte first character", "\xE6\x97\xA5{G}", std::string("{G}")},
    {"three-byte character alone", "\xE6\x97\xA5", std::string()},
    {"character beginning at offset 3", "/x \xC3\xA9", std::string("\xC3\xA9")},
    {"trailing blank", "/x {G} ", std::string("{G} ")},
    {"trailing quote", "/x \"{G}\"", std::string("\"{G}\"")},
    {"leading blanks kept", "/x   {G}", std::string("  {G}")},
    {"backslash and quote", "/x a\\b\"c", std::string("a\\b\"c")},
};

TEST(LauncherGuid, CutsFromTheFourthByte) {
    for (const CutCase& c : kCutCases) {
        SCOPED_TRACE(c.name);
        const auto guid = launcher_guid_from_arguments(c.arguments);
        // Success and failure are compared first, so error() and the value are each read only on
        // their own side.
        ASSERT_EQ(guid.has_value(), c.guid.has_value());
        if (!c.guid) {
            EXPECT_EQ(guid.error(), c.guid.error());
            continue;
        }
        EXPECT_EQ(*guid, *c.guid);
        // A view into the arguments, not a copy.
        EXPECT_EQ(guid->data(), c.arguments.data() + 3);
    }
}

// Each error has fixed wording, phrased to finish a sentence about the arguments.
TEST(LauncherGuid, ExplainsEachFailure) {
    EXPECT_EQ(guid_cut_error_text(GuidCutError::TooShort), "they are shorter than three bytes");
    EXPECT_EQ(guid_cut_error_text(GuidCutError::InsideCharacter),
              "their fourth byte lies inside a character");
}

}  // namespace
}  // namespace velqa::update
