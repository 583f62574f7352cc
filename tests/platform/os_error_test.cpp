/*
 * Checks OsError's text: the strerror message followed by " (os error N)" for a code, and the bare
 * description otherwise. It also checks that OsError::last picks up errno from a failed opendir.
 */
#include "platform/os_error.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <cerrno>
#include <cstring>

#include "text/failure_line.h"

namespace velqa::platform {
namespace {

TEST(OsError, TextIsTheSystemMessageAndTheCode) {
    EXPECT_EQ(OsError::from_code(ENOENT).text(),
              std::string(std::strerror(ENOENT)) + " (os error 2)");
}

TEST(OsError, WithoutACodeTheDescriptionStandsAlone) {
    EXPECT_EQ(OsError::from_description("path is not valid text").text(), "path is not valid text");
}

TEST(OsError, ListingAMissingFolderEndsItsFailureLineInOneLineBreak) {
    ASSERT_EQ(::opendir("/nonexistent/velqa/folder"), nullptr);
    const OsError error = OsError::last();
    const std::string line = text::failure_line("Failed removing AppData dir", error.text());
    EXPECT_TRUE(line.ends_with(" (os error 2)\n")) << line;
    // The failure line must hold exactly one line break, at its very end, after the " -> "
    // separator.
    EXPECT_EQ(line.find('\n', line.find(" -> ")), line.size() - 1);
}

}  // namespace
}  // namespace velqa::platform
