/*
 * Checks OsError on Windows: its text joins the system message with the code, last reads the
 * thread's last error, and a code without a message explains why the lookup failed. A description
 * stands alone without a code, and failure_line ends in a single line break.
 */
#include "platform/os_error.h"

#include <gtest/gtest.h>

#include <windows.h>

#include "text/failure_line.h"

namespace velqa::platform {
namespace {

// Wine words its messages its own way, so the codes and the frame are checked, not the texts.
TEST(OsError, TextIsTheSystemMessageWithoutTrailingWhiteSpaceAndTheCode) {
    for (const int code : {ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND, ERROR_ACCESS_DENIED,
                           ERROR_DIRECTORY, ERROR_SHARING_VIOLATION}) {
        const std::string message = system_error_message(code);
        ASSERT_FALSE(message.empty()) << code;
        // The last character that is not white space must be the final one.
        EXPECT_EQ(message.find_last_not_of(" \t\r\n"), message.size() - 1) << message;
        EXPECT_EQ(OsError::from_code(code).text(),
                  message + " (os error " + std::to_string(code) + ")");
    }
}

TEST(OsError, LastIsTheThreadsLastError) {
    ::SetLastError(ERROR_SHARING_VIOLATION);
    EXPECT_EQ(OsError::last(), OsError::from_code(ERROR_SHARING_VIOLATION));
}

TEST(OsError, ACodeWithoutAMessageSaysWhyTheLookupFailed) {
    // The expected text is "OS Error N (FormatMessageW() returned error E)" with E all digits.
    const int code = 0x2A0B7;  // in no message table
    const std::string text = OsError::from_code(code).text();
    const std::string prefix =
        "OS Error " + std::to_string(code) + " (FormatMessageW() returned error ";
    ASSERT_EQ(text.rfind(prefix, 0), 0u) << text;
    ASSERT_EQ(text.back(), ')');
    // Cuts away the prefix and the closing parenthesis, leaving only E.
    const std::string failure = text.substr(prefix.size(), text.size() - prefix.size() - 1);
    EXPECT_FALSE(failure.empty());
    EXPECT_EQ(failure.find_first_not_of("0123456789"), std::string::npos) << text;
}

TEST(OsError, WithoutACodeTheDescriptionStandsAlone) {
    EXPECT_EQ(OsError::from_description("path is not valid text").text(), "path is not valid text");
}

TEST(OsError, AFailureLineEndsInOneLineBreak) {
    const std::string line =
        text::failure_line("Failed removing dir", OsError::from_code(ERROR_PATH_NOT_FOUND).text());
    EXPECT_TRUE(line.ends_with(" (os error 3)\n")) << line;
    // The only line break after " -> " must be the last character.
    EXPECT_EQ(line.find('\n', line.find(" -> ")), line.size() - 1);
}

}  // namespace
}  // namespace velqa::platform
