/*
 * read_shell_link reads a link from a platform::File, starting at the file's current position, and
 * its errors carry a kind and a text. These tests cover reading from an offset, a handle that
 * cannot be read, the size limit for a regular file and for an endless stream, and an empty file.
 */
#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#endif

#include <filesystem>
#include <string>

#include "platform/file.h"
#include "shelllink/link_builder.h"
#include "shelllink/shell_link.h"
#include "support/scratch_folder.h"

namespace velqa::shelllink {
namespace {

class ReadShellLink : public ::testing::Test {
  protected:
    velqa::testing::ScratchFolder m_directory;
};

TEST_F(ReadShellLink, ReadsFromTheCurrentPositionToTheEnd) {
    testing::LinkBuilder builder;
    // 40000 characters fit the 16-bit count field, which holds at most 65535, and take 80000 bytes
    // in UTF-16LE.
    builder.text(kHasArguments, std::string(40000, 'a')).terminal();
    const auto path = m_directory / "link.lnk";
    {
        // The inner scope ends the writer before the same path is opened for reading.
        auto file = platform::File::create_for_writing(path);
        ASSERT_TRUE(file) << file.error().text();
        ASSERT_TRUE(file->write_all("skip"));
        ASSERT_TRUE(file->write_all(builder.bytes()));
    }
    auto file = platform::File::open_for_reading(path);
    ASSERT_TRUE(file) << file.error().text();
    std::byte skipped[4];
    // Consuming the four-byte prefix leaves the position at the link's first byte.
    ASSERT_EQ(file->read(skipped).value(), 4u);
    const auto link = read_shell_link(*file);
    ASSERT_TRUE(link) << link.error().text();
    EXPECT_EQ(link->arguments, std::string(40000, 'a'));
}

TEST_F(ReadShellLink, ReportsAFileThatCannotBeRead) {
    // Opened for writing only, so that reading it fails.
    auto file = platform::File::create_for_writing(m_directory / "write-only.lnk");
    ASSERT_TRUE(file) << file.error().text();
    // Opening succeeded, so the failure comes from the read itself and must be reported as kind
    // Read, with the system's error code in the text.
    const auto link = read_shell_link(*file);
    ASSERT_FALSE(link);
    EXPECT_EQ(link.error().kind(), ShellLinkErrorKind::Read);
    EXPECT_EQ(link.error().text().rfind("cannot read the shell link: ", 0), 0u)
        << link.error().text();
    // A handle without read access: a bad descriptor on POSIX, access denied on Windows.
#ifdef _WIN32
    const std::string code = "(os error 5)";
#else
    const std::string code = "(os error 9)";
#endif
    EXPECT_NE(link.error().text().find(code), std::string::npos) << link.error().text();
}

TEST_F(ReadShellLink, RefusesAFileLargerThanAnyShortcut) {
    testing::LinkBuilder builder;
    builder.text(kHasArguments, "/x {GUID}").terminal();
    const auto write_padded = [&](const std::filesystem::path& path, std::size_t size) {
        auto file = platform::File::create_for_writing(path);
        ASSERT_TRUE(file) << file.error().text();
        ASSERT_TRUE(file->write_all(builder.bytes()));
        // What follows the terminal block is ignored; a hole of zeros makes it up.
        std::filesystem::resize_file(path, size);
    };
    // A file of exactly the limit is accepted and one byte more is refused, so the limit is
    // inclusive.
    write_padded(m_directory / "largest.lnk", kMaxShellLinkSize);
    write_padded(m_directory / "too-large.lnk", kMaxShellLinkSize + 1);

    auto largest = platform::File::open_for_reading(m_directory / "largest.lnk");
    ASSERT_TRUE(largest) << largest.error().text();
    const auto read = read_shell_link(*largest);
    ASSERT_TRUE(read) << read.error().text();
    EXPECT_EQ(read->arguments, "/x {GUID}");

    auto too_large = platform::File::open_for_reading(m_directory / "too-large.lnk");
    ASSERT_TRUE(too_large) << too_large.error().text();
    const auto refused = read_shell_link(*too_large);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().kind(), ShellLinkErrorKind::TooLarge);
    EXPECT_EQ(refused.error().text(), "the shell link is larger than 16 MiB");
}

#ifndef _WIN32
// A stream of no size that never ends is cut off at the limit, not read until memory runs out.
TEST_F(ReadShellLink, StopsReadingAtTheLimit) {
    // /dev/zero gives zeros forever, so the limit must come from counting the bytes read, not from
    // a size the file reports.
    const int zeros = ::open("/dev/zero", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(zeros, 0);
    auto file = platform::File::adopt(zeros);
    const auto link = read_shell_link(file);
    ASSERT_FALSE(link);
    EXPECT_EQ(link.error().kind(), ShellLinkErrorKind::TooLarge);
}
#endif

TEST_F(ReadShellLink, ReportsAnEmptyFileAsTooShort) {
    const auto path = m_directory / "empty.lnk";
    // The temporary file object is destroyed at the end of this statement, leaving a file of zero
    // bytes.
    ASSERT_TRUE(platform::File::create_for_writing(path));
    auto file = platform::File::open_for_reading(path);
    ASSERT_TRUE(file) << file.error().text();
    const auto link = read_shell_link(*file);
    ASSERT_FALSE(link);
    // An empty file gets its own kind of failure, TooShort, rather than a read error.
    EXPECT_EQ(link.error().kind(), ShellLinkErrorKind::TooShort);
}

}  // namespace
}  // namespace velqa::shelllink
