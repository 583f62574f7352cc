/*
 * Checks how package_file_name turns a parsed address into a file name. It takes the last path
 * segment, still percent-encoded, or tmp.bin when the path has no last segment or that segment is
 * one letter followed by a colon. The parser normalises the path first, so spaces and non-ASCII
 * bytes arrive encoded, backslashes act as separators and dot segments are resolved.
 */
#include "update/package_file_name.h"

#include <gtest/gtest.h>

namespace velqa::update {
namespace {

TEST(PackageFileName, FromTheFinalAddress) {
    // "C:pkg.zip", "z:" and "a:" fall back to tmp.bin, but a digit, two letters or an encoded
    // letter before the colon keep the name. "/a/.." resolves to the root and so has no segment.
    const std::pair<const char*, const char*> cases[] = {
        {"https://example.com/files/pkg.zip", "pkg.zip"},
        {"https://example.com/files/", "tmp.bin"},
        {"https://example.com", "tmp.bin"},
        {"https://example.com/", "tmp.bin"},
        {"https://example.com/get?file=pkg.zip", "get"},
        {"https://example.com/pkg.zip#part", "pkg.zip"},
        {"https://example.com/Setup%20v2.zip", "Setup%20v2.zip"},
        {"https://example.com/Setup v2.zip", "Setup%20v2.zip"},
        {"https://example.com/a\\b\\pkg.zip", "pkg.zip"},
        {"https://example.com/a/../b/./pkg.zip", "pkg.zip"},
        {"https://example.com/a/..", "tmp.bin"},
        {"https://example.com/C:pkg.zip", "tmp.bin"},
        {"https://example.com/files/z:", "tmp.bin"},
        {"https://example.com/1:pkg.zip", "1:pkg.zip"},
        {"https://example.com/%43:pkg.zip", "%43:pkg.zip"},
        {"https://example.com/a:", "tmp.bin"},
        {"https://example.com/ab:", "ab:"},
        {"https://example.com/%E2%82%AC.zip", "%E2%82%AC.zip"},
        {"https://example.com/\xe2\x82\xac.zip", "%E2%82%AC.zip"},
        {"https://example.com/.zip", ".zip"},
    };
    for (const auto& [address, name] : cases) {
        const auto url = url::parse_url(address);
        ASSERT_TRUE(url) << address;
        EXPECT_EQ(package_file_name(*url), name) << address;
    }
}

}  // namespace
}  // namespace velqa::update
