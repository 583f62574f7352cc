/*
 * Checks the POSIX file and directory wrappers against real system calls inside a throwaway
 * folder. Opening for reading refuses missing paths, folders, FIFOs and device links with the
 * system's message. Creating and writing pass errno values back as OsError. Directory creation
 * applies owner-only permissions, and each file that blocks it is reported by its own error. Cases
 * compare either the whole "message (os error N)" text or an OsError value built from the errno
 * constant.
 */
#include "platform/file.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

#include "platform_test_support.h"

namespace velqa::platform {
namespace {

using testing::ScratchFolder;

TEST(File, OpeningForReadingFailsWithTheSystemsError) {
    ScratchFolder scratch;
    // Neither waits for a writer nor hands out endless bytes: both are refused when opened.
    ASSERT_EQ(::mkfifo((scratch / "fifo").c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/zero", scratch / "zeros");
    struct Case {
        std::filesystem::path path;
        const char* text;
    };
    // The FIFO and the symlink to /dev/zero expect the same error 22 text. The link is followed,
    // so the refusal is about the device it names, not about the link.
    for (const Case& c : {Case{scratch / "missing", "No such file or directory (os error 2)"},
                          Case{scratch.path(), "Is a directory (os error 21)"},
                          Case{scratch / "fifo", "Invalid argument (os error 22)"},
                          Case{scratch / "zeros", "Invalid argument (os error 22)"}}) {
        auto file = File::open_for_reading(c.path);
        ASSERT_FALSE(file) << c.path;
        EXPECT_EQ(file.error().text(), c.text);
    }
}

TEST(File, CreatingInAMissingFolderFails) {
    ScratchFolder scratch;
    auto file = File::create_for_writing(scratch / "no" / "file");
    ASSERT_FALSE(file);
    EXPECT_EQ(file.error(), OsError::from_code(ENOENT));
}

TEST(File, WriteErrorsComeBack) {
    // /dev/full can be opened for writing but fails every write with ENOSPC, so the write error
    // path is reached without filling a disk.
    auto full = File::create_for_writing("/dev/full");
    ASSERT_TRUE(full);
    auto written = full->write_all("x");
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error(), OsError::from_code(ENOSPC));
}

mode_t permissions_of(const std::filesystem::path& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0);
    // Masking with 07777 keeps the permission, set-id and sticky bits and drops the file-type
    // bits, so a folder compares as 0700 rather than 040700.
    return info.st_mode & 07777;
}

TEST(Directory, OwnerAccessIsOwnerOnly) {
    ScratchFolder scratch;
    // The umask is fixed at 022 so that the default-access folder has a known result: 0777 less
    // 022 gives 0755. The 0700 of Owner access shows that no group or other bits are set. The
    // previous mask is put back right after both folders are created.
    const mode_t mask = ::umask(022);
    ASSERT_TRUE(platform::create_directory(scratch / "owner", DirectoryAccess::Owner));
    ASSERT_TRUE(platform::create_directory(scratch / "default"));
    ::umask(mask);
    EXPECT_EQ(permissions_of(scratch / "owner"), 0700u);
    EXPECT_EQ(permissions_of(scratch / "default"), 0755u);
}

TEST(Directory, CreatesOneLevelOnly) {
    ScratchFolder scratch;
    // create_directory makes only the last component of the path. A missing parent therefore gives
    // ENOENT, and an existing target gives EEXIST rather than success.
    auto nested = platform::create_directory(scratch / "a" / "b");
    ASSERT_FALSE(nested);
    EXPECT_EQ(nested.error(), OsError::from_code(ENOENT));
    ASSERT_TRUE(platform::create_directory(scratch / "a"));
    auto again = platform::create_directory(scratch / "a");
    ASSERT_FALSE(again);
    EXPECT_EQ(again.error(), OsError::from_code(EEXIST));
}

TEST(Directory, CreatesMissingParents) {
    ScratchFolder scratch;
    ASSERT_TRUE(platform::create_directory_with_parents(scratch / "a" / "b" / "c"));
    EXPECT_TRUE(std::filesystem::is_directory(scratch / "a" / "b" / "c"));
    EXPECT_TRUE(platform::create_directory_with_parents(scratch / "a" / "b"));  // existing is fine
}

TEST(Directory, AFileInTheWayIsNamedForWhatItIs) {
    ScratchFolder scratch;
    testing::write_text(scratch / "file", "x");
    struct Case {
        std::filesystem::path path;
        const char* text;
    };
    // In the first case the path itself is a file, which gives EEXIST. The next two put the file
    // where a parent folder should be, one and two levels up, and both must report ENOTDIR rather
    // than EEXIST.
    for (const Case& c : {Case{scratch / "file", "File exists (os error 17)"},
                          Case{scratch / "file" / "d", "Not a directory (os error 20)"},
                          Case{scratch / "file" / "d" / "e", "Not a directory (os error 20)"}}) {
        auto blocked = platform::create_directory_with_parents(c.path);
        ASSERT_FALSE(blocked) << c.path;
        EXPECT_EQ(blocked.error().text(), c.text) << c.path;
    }
}

}  // namespace
}  // namespace velqa::platform
