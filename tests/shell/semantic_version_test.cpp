/*
 * parse_semantic_version splits "major.minor.patch[-pre][+build]" into its five parts, and text()
 * must give back the exact input.
 */
#include "shell/semantic_version.h"

#include <gtest/gtest.h>

namespace velqa::shell {
namespace {

TEST(SemanticVersion, Parses) {
    const std::pair<const char*, SemanticVersion> good[] = {
        {"0.1.1", {0, 1, 1, "", ""}},
        {"10.20.30", {10, 20, 30, "", ""}},
        {"1.0.0-alpha.1", {1, 0, 0, "alpha.1", ""}},
        {"1.0.0+build.5", {1, 0, 0, "", "build.5"}},
        {"1.0.0-rc-1+001", {1, 0, 0, "rc-1", "001"}},
    };
    for (const auto& [text, version] : good) {
        SCOPED_TRACE(text);
        const auto parsed = parse_semantic_version(text);
        ASSERT_TRUE(parsed.has_value());
        EXPECT_EQ(*parsed, version);
        EXPECT_EQ(parsed->text(), text);
    }
}

// Refused inputs include leading zeros in numbers or numeric pre-release parts, empty parts,
// letters in the core, an underscore, a trailing space, and 99999999999999999999, which exceeds
// 2^64 − 1 (about 1.8e19).
TEST(SemanticVersion, Refuses) {
    for (const char* text : {"", "1", "1.2", "1.2.3.4", "01.2.3", "1.02.3", "1.2.3-", "1.2.3+",
                             "1.2.3-01", "1.2.3-a..b", "a.b.c", "1.2.3 ", "-1.2.3", "1.2.x",
                             "1.2.3-a_b", "99999999999999999999.0.0"}) {
        EXPECT_FALSE(parse_semantic_version(text).has_value()) << text;
    }
}

}  // namespace
}  // namespace velqa::shell
