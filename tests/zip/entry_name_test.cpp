#include "zip/entry_name.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace velqa::zip {
namespace {

struct PathCase {
    std::string name;
    std::optional<std::string> relative;  // nothing: the name is refused
};

TEST(EnclosedRelativePath, KeepsEveryEntryInsideTheDirectory) {
    using namespace std::string_literals;
    const std::vector<PathCase> cases = {
        {"file.txt", "file.txt"},
        {"dir/file.txt", "dir/file.txt"},
        {"dir/", "dir"},
        {"dir\\file.txt", "dir/file.txt"},
        {"a/../x", "x"},
        {"a\\..\\x", "x"},
        {"a/b/../../x", "x"},
        {"./x", "x"},
        {"a/./b", "a/b"},
        {"a//b", "a/b"},
        {"a/..", ""},
        {"a/../", ""},
        {"", ""},
        {"...", "..."},
        {"..x/y", "..x/y"},
        {"ab:c", "ab:c"},
        {"../x", std::nullopt},
        {"..", std::nullopt},
        {"a/../../x", std::nullopt},
        {"a\\..\\..\\x", std::nullopt},
        {"a/..\\..\\x", std::nullopt},
        {"../a/x", std::nullopt},
        {"a/../b/../../x", std::nullopt},
        {"/abs", std::nullopt},
        {"\\abs", std::nullopt},
        {"\\\\server\\share\\x", std::nullopt},
        {"//server/share/x", std::nullopt},
        {"C:\\x", std::nullopt},
        {"C:x", std::nullopt},
        {"z:/x", std::nullopt},
        {"a\0b"s, std::nullopt},
        {"\0"s, std::nullopt},
    };
    for (const PathCase& c : cases) {
        EXPECT_EQ(enclosed_relative_path(c.name), c.relative) << "name: " << c.name;
    }
}

TEST(DecodeName, Cp437MapsTheUpperHalf) {
    EXPECT_EQ(decode_cp437_name("caf\x82.txt"), "caf\u00e9.txt");
    EXPECT_EQ(decode_cp437_name("\x80\x9e\xb0\xe0\xff"), "\u00c7\u20a7\u2591\u03b1\u00a0");
    EXPECT_EQ(decode_cp437_name("plain/ascii.txt"), "plain/ascii.txt");
}

TEST(DecodeName, Utf8ReplacesInvalidBytes) {
    EXPECT_EQ(decode_utf8_name("gr\xc3\xbc\xc3\x9f"
                               "e"),
              "gr\u00fc\u00dfe");
    EXPECT_EQ(decode_utf8_name("bad\xff.txt"), "bad\ufffd.txt");
    EXPECT_EQ(decode_utf8_name("cut\xe2\x82"), "cut\ufffd");
}

}  // namespace
}  // namespace velqa::zip
