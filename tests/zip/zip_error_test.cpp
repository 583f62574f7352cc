/*
 * Checks that ZipError keeps its kind and formats its text by kind. Invalid and Unsupported errors
 * get a prefix that names the kind. Io and Decompressor errors return their message, or the
 * OsError's text, unchanged. An Io error also keeps its OsError so the code can be read back.
 */
#include "zip/zip_error.h"

#include <gtest/gtest.h>

#include <vector>

namespace velqa::zip {
namespace {

// One constructed error with the kind and exact text it must report.
struct TextCase {
    ZipError error;
    ZipErrorKind kind;
    std::string text;
};

TEST(ZipError, TextFormsFollowTheKind) {
    const std::vector<TextCase> cases = {
        {ZipError::invalid("Invalid file path"), ZipErrorKind::Invalid,
         "invalid Zip archive: Invalid file path"},
        {ZipError::unsupported("Password required to decrypt file"), ZipErrorKind::Unsupported,
         "unsupported Zip archive: Password required to decrypt file"},
        {ZipError::io(platform::OsError::from_code(13)), ZipErrorKind::Io,
         platform::OsError::from_code(13).text()},
        {ZipError::io(platform::OsError::from_description("Invalid checksum")), ZipErrorKind::Io,
         "Invalid checksum"},
        {ZipError::decompressor("invalid block type"), ZipErrorKind::Decompressor,
         "invalid block type"},
    };
    for (const TextCase& c : cases) {
        // Streaming the expected text labels a failed kind check with the case it belongs to.
        EXPECT_EQ(c.error.kind(), c.kind) << c.text;
        EXPECT_EQ(c.error.text(), c.text);
    }
}

TEST(ZipError, IoErrorKeepsTheOsError) {
    const ZipError error = ZipError::io(platform::OsError::from_code(2));
    ASSERT_TRUE(error.os_error().has_value());
    EXPECT_EQ(error.os_error()->code(), 2);
    EXPECT_EQ(error.text(), platform::OsError::from_code(2).text());
    // The OS error's text ends with its code in parentheses, so code 2 yields "... (os error 2)".
    EXPECT_TRUE(error.text().ends_with(" (os error 2)")) << error.text();
}

}  // namespace
}  // namespace velqa::zip
