/*
 * Tests remove_tree on trees built inside a ScratchFolder. It must delete a whole tree, including
 * read-only entries and a non-ASCII name, and delete symbolic links without following them. It
 * must fail with Windows error codes on a missing path or a plain file. It must stop with a
 * sharing violation at a file held open without delete sharing. Two cases skip under Wine, whose
 * behaviour their skip messages describe.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include "platform/directory.h"
#include "platform/file.h"
#include "windows_test_support.h"

namespace velqa::platform {
namespace {

using testing::ScratchFolder;
namespace fs = std::filesystem;

// Three nested levels, an empty folder and files at the top, middle and deepest level, one with a
// non-ASCII name, so removal has to empty each folder before it can delete it.
void make_tree(const fs::path& top) {
    fs::create_directories(top / "a" / "b" / "c");
    fs::create_directories(top / "empty");
    testing::write_text(top / "one.txt", "1");
    testing::write_text(top / "a" / "two.txt", "2");
    testing::write_text(top / "a" / "b" / "c" / L"\u00fc.txt", "3");
}

TEST(TreeRemoval, RemovesEverythingEntriesBeforeTheirFolder) {
    ScratchFolder scratch;
    make_tree(scratch / "_up_");
    auto removed = remove_tree(scratch / "_up_");
    ASSERT_TRUE(removed) << removed.error().text();
    EXPECT_FALSE(fs::exists(scratch / "_up_"));
}

TEST(TreeRemoval, RemovesReadOnlyEntriesToo) {
    ScratchFolder scratch;
    make_tree(scratch / "top");
    ::SetFileAttributesW((scratch / "top" / "a" / "two.txt").c_str(), FILE_ATTRIBUTE_READONLY);
    ::SetFileAttributesW((scratch / "top" / "a" / "b").c_str(),
                         FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY);
    // The file two.txt and the folder b were just made read-only, and remove_tree must still
    // delete both.
    auto removed = remove_tree(scratch / "top");
    ASSERT_TRUE(removed) << removed.error().text();
    EXPECT_FALSE(fs::exists(scratch / "top"));
}

TEST(TreeRemoval, AMissingPathAndAFileFail) {
    ScratchFolder scratch;
    auto missing = remove_tree(scratch / "_up_");
    ASSERT_FALSE(missing);
    // Nothing was made at this path, so remove_tree reports ERROR_FILE_NOT_FOUND.
    EXPECT_EQ(missing.error().code(), ERROR_FILE_NOT_FOUND);
    testing::write_text(scratch / "file", "x");
    auto file = remove_tree(scratch / "file");
    ASSERT_FALSE(file);
    // A plain file is not a tree: remove_tree refuses with ERROR_DIRECTORY and leaves the file in
    // place.
    EXPECT_EQ(file.error().code(), ERROR_DIRECTORY);
    EXPECT_TRUE(fs::exists(scratch / "file"));
}

TEST(TreeRemoval, StopsAtAFileHeldWithoutDeleteSharing) {
    ScratchFolder scratch;
    make_tree(scratch / "top");
    const auto held = scratch / "top" / "a" / "two.txt";
    // FILE_SHARE_READ without FILE_SHARE_DELETE lets no one delete two.txt while this handle is
    // open.
    HANDLE handle = ::CreateFileW(held.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE);
    // The handle is closed before any assertion, so a failing ASSERT cannot return with it still
    // open.
    auto removed = remove_tree(scratch / "top");
    ::CloseHandle(handle);
    ASSERT_FALSE(removed);
    EXPECT_EQ(removed.error().code(), ERROR_SHARING_VIOLATION);
    EXPECT_TRUE(fs::exists(held));
    // The top folder survives because folder a still holds the undeletable file.
    EXPECT_TRUE(fs::exists(scratch / "top"));
}

TEST(TreeRemoval, RemovesAFolderWhoseFileIsHeldOpenWithDeleteSharing) {
    if (testing::running_under_wine()) {
        GTEST_SKIP() << "Wine refuses POSIX-semantics deletion (error 87), and with the ordinary "
                        "deletion a file held open stays in its folder until it is closed";
    }
    ScratchFolder scratch;
    make_tree(scratch / "temp");
    // one.txt stays open across the removal; the test expects File::open_for_reading to allow
    // delete sharing, so the file and its folder can go while it is held.
    auto package = File::open_for_reading(scratch / "temp" / "one.txt");
    ASSERT_TRUE(package);
    EXPECT_TRUE(remove_tree(scratch / "temp"));
    EXPECT_FALSE(fs::exists(scratch / "temp"));
}

TEST(TreeRemoval, DeletesALinkAsALinkAndNeverEntersIt) {
    ScratchFolder scratch;
    fs::create_directories(scratch / "outside");
    testing::write_text(scratch / "outside" / "keep.txt", "keep");
    fs::create_directories(scratch / "top");
    const auto link = scratch / "top" / "link";
    // Asks for a directory link without elevation; the attribute check catches systems where the
    // call reports success but creates nothing.
    if (!::CreateSymbolicLinkW(
            link.c_str(), (scratch / "outside").c_str(),
            SYMBOLIC_LINK_FLAG_DIRECTORY | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE) ||
        ::GetFileAttributesW(link.c_str()) == INVALID_FILE_ATTRIBUTES) {
        GTEST_SKIP() << "this system made no symbolic link (Wine's CreateSymbolicLinkW creates "
                        "nothing), so a link in a tree cannot be shown";
    }
    ASSERT_TRUE(remove_tree(scratch / "top"));
    EXPECT_FALSE(fs::exists(scratch / "top"));
    // keep.txt still holds its text, so remove_tree deleted the link itself and never removed
    // anything through it.
    EXPECT_EQ(testing::read_text(scratch / "outside" / "keep.txt"), "keep");
}

}  // namespace
}  // namespace velqa::platform
