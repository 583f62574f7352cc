/*
 * Tests the directory listing, the kind lookup used when an entry comes without a usable type, and
 * delete_file, all on real scratch folders. A listing reports an entry as a Folder only when it is
 * a real directory. Links, fifos and other entries count as File, and names that are not UTF-8
 * come through as their raw bytes. Failures are compared with OsError values built from the
 * expected errno.
 */
#include "platform/directory.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <string>

#include "platform/listed_entries.h"
#include "platform/posix/directory_stream.h"
#include "platform_test_support.h"

namespace velqa::platform {
namespace {

using testing::ScratchFolder;
namespace fs = std::filesystem;

// A link to a folder and a dangling link both count as File, and neither is followed.
TEST(DirectoryListing, KindsComeFromTheListingAndLinksAreFiles) {
    ScratchFolder scratch;
    const fs::path folder = scratch / "folder";
    fs::create_directory(folder);
    fs::create_directory(folder / "sub");
    testing::write_text(folder / "file", "x");
    fs::create_directory_symlink(scratch.path(), folder / "link to folder");
    fs::create_symlink(folder / "file", folder / "link to file");
    fs::create_symlink(folder / "nowhere", folder / "dangling");
    ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0600), 0);
    testing::write_text(folder / "\xff\xfe not utf-8", "x");

    const std::map<std::string, EntryKind> expected{
        {"sub", EntryKind::Folder},
        {"file", EntryKind::File},
        {"link to folder", EntryKind::File},
        {"link to file", EntryKind::File},
        {"dangling", EntryKind::File},
        {"fifo", EntryKind::File},
        {"\xff\xfe not utf-8", EntryKind::File},
    };
    EXPECT_EQ(testing::listed_entries(folder), expected);
}

TEST(DirectoryListing, UnknownTypeIsLookedUpWithoutFollowingLinks) {
    ScratchFolder scratch;
    fs::create_directory(scratch / "sub");
    testing::write_text(scratch / "file", "x");
    fs::create_directory_symlink(scratch / "sub", scratch / "link to folder");
    // kind_of looks names up relative to this folder descriptor, using the type taken from the
    // directory entry.
    const int folder = ::open(scratch.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct Case {
        const char* name;
        unsigned char type;
        EntryKind kind;
    };
    // DT_UNKNOWN forces a lookup, which must not follow the link. A known type is taken as given.
    const Case cases[] = {
        {"sub", DT_UNKNOWN, EntryKind::Folder},
        {"file", DT_UNKNOWN, EntryKind::File},
        {"link to folder", DT_UNKNOWN, EntryKind::File},
        {"link to folder", DT_LNK, EntryKind::File},
        {"sub", DT_DIR, EntryKind::Folder},
        {"file", DT_REG, EntryKind::File},
    };
    for (const Case& c : cases) {
        auto kind = posix::kind_of(folder, c.name, c.type);
        ASSERT_TRUE(kind) << c.name;
        EXPECT_EQ(*kind, c.kind) << c.name << " " << int{c.type};
    }
    // A name that no longer exists at lookup time gives ENOENT instead of a kind.
    auto vanished = posix::kind_of(folder, "vanished", DT_UNKNOWN);
    ASSERT_FALSE(vanished);
    EXPECT_EQ(vanished.error(), OsError::from_code(ENOENT));
    ::close(folder);
}

TEST(DirectoryListing, EmptyFolderHasNoEntries) {
    ScratchFolder scratch;
    EXPECT_TRUE(testing::listed_entries(scratch.path()).empty());
}

// Only the path handed to open may be a link. The entries beneath it are listed as they are.
TEST(DirectoryListing, FolderGivenAsLinkIsListed) {
    ScratchFolder scratch;
    fs::create_directory(scratch / "real");
    testing::write_text(scratch / "real" / "inside", "x");
    fs::create_directory_symlink(scratch / "real", scratch / "link");
    EXPECT_EQ(testing::listed_entries(scratch / "link"),
              (std::map<std::string, EntryKind>{{"inside", EntryKind::File}}));
}

TEST(DirectoryListing, OpeningFailsWithTheSystemsError) {
    ScratchFolder scratch;
    testing::write_text(scratch / "file", "x");
    struct Case {
        fs::path path;
        int code;
    };
    for (const Case& c : {Case{scratch / "missing", ENOENT}, Case{scratch / "file", ENOTDIR}}) {
        auto listing = DirectoryListing::open(c.path);
        ASSERT_FALSE(listing) << c.path;
        EXPECT_EQ(listing.error(), OsError::from_code(c.code)) << c.path;
    }
}

// The listing's descriptor is found through /proc, as the listing keeps it to itself.
bool listing_descriptor_closes_on_exec(const fs::path& folder) {
    // Each /proc/self/fd entry links to what its descriptor has open, so the entry that reads back
    // as the folder is the listing's. Entries that cannot be read yield an empty path and never
    // match.
    for (const auto& fd : fs::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        if (fs::read_symlink(fd.path(), error) == folder) {
            return (::fcntl(std::stoi(fd.path().filename().string()), F_GETFD) & FD_CLOEXEC) != 0;
        }
    }
    ADD_FAILURE() << "no descriptor open on " << folder;
    return false;
}

TEST(DirectoryListing, MovesAndClosesOnExec) {
    ScratchFolder scratch;
    testing::write_text(scratch / "only", "x");
    auto opened = DirectoryListing::open(scratch.path());
    ASSERT_TRUE(opened);
    EXPECT_TRUE(listing_descriptor_closes_on_exec(scratch.path()));
    // After the move, next still yields the single entry, then an empty result that marks the end.
    // An error would be the outer failure.
    DirectoryListing moved = std::move(*opened);
    auto entry = moved.next();
    ASSERT_TRUE(entry && *entry);
    EXPECT_EQ((*entry)->name, "only");
    entry = moved.next();
    ASSERT_TRUE(entry);
    EXPECT_FALSE(*entry);
}

// Links are removed themselves while their targets stay, even when the link points to a folder.
TEST(DeleteFile, DeletesFilesAndLinksAsLinks) {
    ScratchFolder scratch;
    testing::write_text(scratch / "target", "x");
    fs::create_symlink(scratch / "target", scratch / "link");
    fs::create_directory(scratch / "folder");
    fs::create_directory_symlink(scratch / "folder", scratch / "folder link");
    ASSERT_TRUE(delete_file(scratch / "link"));
    ASSERT_TRUE(delete_file(scratch / "folder link"));
    EXPECT_FALSE(fs::exists(fs::symlink_status(scratch / "link")));
    EXPECT_FALSE(fs::exists(fs::symlink_status(scratch / "folder link")));
    EXPECT_TRUE(fs::exists(scratch / "target"));
    EXPECT_TRUE(fs::is_directory(scratch / "folder"));
    ASSERT_TRUE(delete_file(scratch / "target"));
    EXPECT_FALSE(fs::exists(scratch / "target"));
}

TEST(DeleteFile, FailsWithTheSystemsError) {
    ScratchFolder scratch;
    fs::create_directory(scratch / "folder");
    auto missing = delete_file(scratch / "missing");
    ASSERT_FALSE(missing);
    // The error text carries the system message followed by the error code.
    EXPECT_EQ(missing.error().text(), "No such file or directory (os error 2)");
    auto folder = delete_file(scratch / "folder");
    ASSERT_FALSE(folder);
    // A folder is refused with EISDIR and left in place.
    EXPECT_EQ(folder.error(), OsError::from_code(EISDIR));
    EXPECT_TRUE(fs::is_directory(scratch / "folder"));
}

}  // namespace
}  // namespace velqa::platform
