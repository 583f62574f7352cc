/*
 * Checks that program_arguments skips argv[0] and keeps one entry for each remaining argument. An
 * argument that is not valid UTF-8 becomes nullopt, and an empty argument stays an empty string.
 */
#include "platform/program_arguments.h"

#include <gtest/gtest.h>

namespace velqa::platform {
namespace {

TEST(ProgramArguments, AreTheArgumentsAfterTheNameWithThoseThatAreNoTextLeftOut) {
    char name[] = "velqa-update";
    char text[] =
        "Gr\xc3\xbc\xc3\x9f"
        "e";
    char not_text[] = "caf\xe9";
    char empty[] = "";
    char* argv[] = {name, text, not_text, empty, nullptr};
    const auto arguments = program_arguments(4, argv);
    ASSERT_EQ(arguments.size(), 3u);
    EXPECT_EQ(arguments[0], "Gr\u00fc\u00dfe");
    EXPECT_EQ(arguments[1], std::nullopt);
    EXPECT_EQ(arguments[2], "");
}

}  // namespace
}  // namespace velqa::platform
