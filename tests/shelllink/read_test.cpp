#include <gtest/gtest.h>

#include <string>

#include "platform/file.h"
#include "platform/platform_test_support.h"
#include "shelllink/link_builder.h"
#include "shelllink/shell_link.h"

namespace velqa::shelllink {
namespace {

class ReadShellLink : public ::testing::Test {
  protected:
    platform::testing::ScratchFolder m_directory;
};

TEST_F(ReadShellLink, ReadsFromTheCurrentPositionToTheEnd) {
    testing::LinkBuilder builder;
    builder.text(kHasArguments, std::string(40000, 'a')).terminal();
    const auto path = m_directory / "link.lnk";
    {
        auto file = platform::File::create_for_writing(path);
        ASSERT_TRUE(file) << file.error().text();
        ASSERT_TRUE(file->write_all("skip"));
        ASSERT_TRUE(file->write_all(builder.bytes()));
    }
    auto file = platform::File::open_for_reading(path);
    ASSERT_TRUE(file) << file.error().text();
    std::byte skipped[4];
    ASSERT_EQ(file->read(skipped).value(), 4u);
    const auto link = read_shell_link(*file);
    ASSERT_TRUE(link) << link.error().text();
    EXPECT_EQ(link->arguments, std::string(40000, 'a'));
}

TEST_F(ReadShellLink, ReportsAFileThatCannotBeRead) {
    // Opened for writing only, so that reading it fails.
    auto file = platform::File::create_for_writing(m_directory / "write-only.lnk");
    ASSERT_TRUE(file) << file.error().text();
    const auto link = read_shell_link(*file);
    ASSERT_FALSE(link);
    EXPECT_EQ(link.error().kind(), ShellLinkErrorKind::Read);
    EXPECT_EQ(link.error().text().rfind("cannot read the shell link: ", 0), 0u)
        << link.error().text();
    EXPECT_NE(link.error().text().find("(os error 9)"), std::string::npos) << link.error().text();
}

TEST_F(ReadShellLink, ReportsAnEmptyFileAsTooShort) {
    const auto path = m_directory / "empty.lnk";
    ASSERT_TRUE(platform::File::create_for_writing(path));
    auto file = platform::File::open_for_reading(path);
    ASSERT_TRUE(file) << file.error().text();
    const auto link = read_shell_link(*file);
    ASSERT_FALSE(link);
    EXPECT_EQ(link.error().kind(), ShellLinkErrorKind::TooShort);
}

}  // namespace
}  // namespace velqa::shelllink
