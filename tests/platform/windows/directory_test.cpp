/*
 * Checks DirectoryListing and delete_file on Windows. testing::listed_entries turns a listing into
 * a map from name to EntryKind, so a whole listing is compared at once. "." and ".." must not
 * appear, a symbolic link is expected as File whatever it points to, and failures carry Windows
 * error codes.
 */
#include "platform/directory.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <map>

#include "platform/listed_entries.h"
#include "windows_test_support.h"

namespace velqa::platform {
namespace {

using testing::ScratchFolder;

// An apostrophe, a non-ASCII letter and the read-only attribute must not change how an entry is
// named or kinded.
TEST(DirectoryListing, GivesNamesAndKindsWithoutDots) {
    ScratchFolder scratch;
    std::filesystem::create_directory(scratch / L"Default");
    std::filesystem::create_directory(scratch / L"Local Storage");
    testing::write_text(scratch / L"it's \u00fc.txt", "x");
    testing::write_text(scratch / L"read-only", "x");
    ::SetFileAttributesW((scratch / L"read-only").c_str(), FILE_ATTRIBUTE_READONLY);
    const std::map<std::wstring, EntryKind> expected{
        {L"Default", EntryKind::Folder},
        {L"Local Storage", EntryKind::Folder},
        {L"it's \u00fc.txt", EntryKind::File},
        {L"read-only", EntryKind::File},
    };
    EXPECT_EQ(testing::listed_entries(scratch.path()), expected);
}

TEST(DirectoryListing, AnEmptyFolderEndsAtOnce) {
    ScratchFolder scratch;
    EXPECT_TRUE(testing::listed_entries(scratch.path()).empty());
}

// A missing folder gives ERROR_PATH_NOT_FOUND. Opening a plain file must fail too, with its code
// left unchecked.
TEST(DirectoryListing, AMissingFolderIsPathNotFound) {
    ScratchFolder scratch;
    auto listing = DirectoryListing::open(scratch / "missing");
    ASSERT_FALSE(listing);
    EXPECT_EQ(listing.error().code(), ERROR_PATH_NOT_FOUND);
    testing::write_text(scratch / "file", "x");
    EXPECT_FALSE(DirectoryListing::open(scratch / "file"));
}

// Skipped where no link comes into being. A link made with the directory flag must still list as
// File.
TEST(DirectoryListing, ALinkIsAFileWhateverItPointsTo) {
    ScratchFolder scratch;
    std::filesystem::create_directory(scratch / "target");
    if (!::CreateSymbolicLinkW(
            (scratch / "link").c_str(), (scratch / "target").c_str(),
            SYMBOLIC_LINK_FLAG_DIRECTORY | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE) ||
        ::GetFileAttributesW((scratch / "link").c_str()) == INVALID_FILE_ATTRIBUTES) {
        GTEST_SKIP() << "this system made no symbolic link (Wine's CreateSymbolicLinkW creates "
                        "nothing), so a link in a listing cannot be shown";
    }
    const auto entries = testing::listed_entries(scratch.path());
    EXPECT_EQ(entries.at(L"target"), EntryKind::Folder);
    EXPECT_EQ(entries.at(L"link"), EntryKind::File);
}

// A second delete of the same file gives ERROR_FILE_NOT_FOUND, and delete_file must refuse a
// folder.
TEST(DirectoryListing, DeletesOneFile) {
    ScratchFolder scratch;
    testing::write_text(scratch / "file", "x");
    ASSERT_TRUE(delete_file(scratch / "file"));
    auto again = delete_file(scratch / "file");
    ASSERT_FALSE(again);
    EXPECT_EQ(again.error().code(), ERROR_FILE_NOT_FOUND);
    std::filesystem::create_directory(scratch / "folder");
    EXPECT_FALSE(delete_file(scratch / "folder"));
}

}  // namespace
}  // namespace velqa::platform
