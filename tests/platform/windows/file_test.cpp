/*
 * Checks File opening and creation and the directory helpers on Windows: the sharing an open
 * reader allows, and the system codes carried by failures.
 */
#include "platform/file.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "windows_test_support.h"

namespace velqa::platform {
namespace {

using testing::ScratchFolder;

// While reader is open, another handle must be able to write the file and the file must be
// deletable, so the reader shares both write and delete.
TEST(File, TheOpenPackageMayBeWrittenAndDeletedByOthers) {
    ScratchFolder scratch;
    const auto path = scratch / "package.zip";
    testing::write_text(path, "PK");
    auto reader = File::open_for_reading(path);
    ASSERT_TRUE(reader);
    HANDLE writer = ::CreateFileW(path.c_str(), GENERIC_WRITE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(writer, INVALID_HANDLE_VALUE) << ::GetLastError();
    ::CloseHandle(writer);
    EXPECT_TRUE(::DeleteFileW(path.c_str())) << ::GetLastError();
}

// Opening a folder for reading is expected to give ERROR_ACCESS_DENIED, not a not-found code.
TEST(File, FailuresCarryTheSystemCodes) {
    ScratchFolder scratch;
    auto missing = File::open_for_reading(scratch / "missing");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().code(), ERROR_FILE_NOT_FOUND);
    auto no_parent = File::create_for_writing(scratch / "no" / "file");
    ASSERT_FALSE(no_parent);
    EXPECT_EQ(no_parent.error().code(), ERROR_PATH_NOT_FOUND);
    auto folder = File::open_for_reading(scratch.path());
    ASSERT_FALSE(folder);
    EXPECT_EQ(folder.error().code(), ERROR_ACCESS_DENIED);
}

// create_directory fails with ERROR_ALREADY_EXISTS on an existing folder.
// create_directory_with_parents succeeds again on one, but fails where a file holds the path or
// one of its parents.
TEST(File, CreatesDirectories) {
    ScratchFolder scratch;
    ASSERT_TRUE(platform::create_directory(scratch / "one"));
    auto again = platform::create_directory(scratch / "one");
    ASSERT_FALSE(again);
    EXPECT_EQ(again.error().code(), ERROR_ALREADY_EXISTS);
    auto orphan = platform::create_directory(scratch / "missing" / "child");
    ASSERT_FALSE(orphan);
    EXPECT_EQ(orphan.error().code(), ERROR_PATH_NOT_FOUND);
    ASSERT_TRUE(platform::create_directory(scratch / "owner", DirectoryAccess::Owner));

    const auto deep = scratch / "a" / "b" / "c";
    ASSERT_TRUE(create_directory_with_parents(deep));
    EXPECT_TRUE(std::filesystem::is_directory(deep));
    EXPECT_TRUE(create_directory_with_parents(deep));
    testing::write_text(scratch / "file", "x");
    EXPECT_FALSE(create_directory_with_parents(scratch / "file"));
    EXPECT_FALSE(create_directory_with_parents(scratch / "file" / "below"));
}

}  // namespace
}  // namespace velqa::platform
