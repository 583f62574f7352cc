/*
 * Checks remove_tree on POSIX: nested trees, a path with trailing separators, links deleted
 * without following them, refusals for a file, a link or a missing path, and trees deeper than
 * PATH_MAX. RemoveTreeUnprivileged runs the removal as the unprivileged user through the probe's
 * "remove-tree" mode, whose stdout carries the outcome. That covers read-only entries and a
 * removal that stops partway. Errors are compared by their OsError text.
 */
#include "platform/directory.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <string>

#include "platform_test_support.h"

namespace velqa::platform {
namespace {

using testing::ScratchFolder;
namespace fs = std::filesystem;

// Files, an empty folder and a three-level chain must all go, while the folder holding top stays.
TEST(RemoveTree, RemovesNestedTree) {
    ScratchFolder scratch;
    const fs::path top = scratch / "top";
    fs::create_directories(top / "a" / "b" / "c");
    fs::create_directories(top / "empty");
    testing::write_text(top / "file", "x");
    testing::write_text(top / "a" / "file", "x");
    testing::write_text(top / "a" / "b" / "c" / "deep", "x");
    ASSERT_TRUE(remove_tree(top));
    EXPECT_FALSE(fs::exists(top));
    EXPECT_TRUE(fs::is_directory(scratch.path()));
}

// The appended "//" is expected to name the same folder as top.
TEST(RemoveTree, TrailingSeparatorNamesTheSameFolder) {
    ScratchFolder scratch;
    fs::create_directories(scratch / "top" / "sub");
    ASSERT_TRUE(remove_tree((scratch / "top").string() + "//"));
    EXPECT_FALSE(fs::exists(scratch / "top"));
}

// Links to a folder (one in a subfolder), to a file and to nowhere. Their targets outside top must
// survive, showing the links were unlinked, not descended into.
TEST(RemoveTree, LinksAreRemovedAndTheirTargetsLeftAlone) {
    ScratchFolder scratch;
    const fs::path outside = scratch / "outside";
    fs::create_directories(outside / "kept folder");
    testing::write_text(outside / "kept file", "x");
    const fs::path top = scratch / "top";
    fs::create_directories(top / "sub");
    fs::create_directory_symlink(outside, top / "folder link");
    fs::create_directory_symlink(outside, top / "sub" / "folder link");
    fs::create_symlink(outside / "kept file", top / "file link");
    fs::create_symlink(scratch / "nowhere", top / "dangling");
    ASSERT_TRUE(remove_tree(top));
    // symlink_status does not follow a link, so this asserts no entry of any kind is left at top.
    EXPECT_FALSE(fs::exists(fs::symlink_status(top)));
    EXPECT_TRUE(fs::is_directory(outside / "kept folder"));
    EXPECT_TRUE(fs::is_regular_file(outside / "kept file"));
}

// A file, a link to a folder, and that link with a trailing "/" must each give ENOTDIR and leave
// the link's target with its contents.
TEST(RemoveTree, NoDirectoryGivesNotADirectoryAndTouchesNothing) {
    ScratchFolder scratch;
    const fs::path target = scratch / "target";
    fs::create_directories(target / "inside");
    testing::write_text(scratch / "file", "x");
    fs::create_directory_symlink(target, scratch / "link");
    for (const fs::path& path :
         {scratch / "file", scratch / "link", fs::path((scratch / "link").string() + "/")}) {
        auto removed = remove_tree(path);
        ASSERT_FALSE(removed) << path;
        EXPECT_EQ(removed.error().text(), "Not a directory (os error 20)") << path;
    }
    EXPECT_TRUE(fs::is_regular_file(scratch / "file"));
    EXPECT_TRUE(fs::is_symlink(scratch / "link"));
    EXPECT_TRUE(fs::is_directory(target / "inside"));
}

TEST(RemoveTree, MissingPathGivesNotFound) {
    ScratchFolder scratch;
    auto removed = remove_tree(scratch / "missing");
    ASSERT_FALSE(removed);
    EXPECT_EQ(removed.error().text(), "No such file or directory (os error 2)");
}

// Builds a chain with mkdirat and openat relative to a descriptor, so setup never forms a full
// path. Each level adds 201 bytes. With a PATH_MAX of 4096 the loop stops at 41 levels, since 41 *
// 201 = 8241 reaches 8192.
TEST(RemoveTree, PathsLongerThanTheSystemLimitAreNoObstacle) {
    ScratchFolder scratch;
    const fs::path top = scratch / "top";
    fs::create_directory(top);
    const std::string name(200, 'd');
    // fd walks down the chain; each pass closes the parent's descriptor once the child's is open.
    int fd = ::open(top.c_str(), O_RDONLY | O_DIRECTORY);
    std::size_t depth = 0;
    for (; depth * (name.size() + 1) < 2 * PATH_MAX; ++depth) {
        ASSERT_EQ(::mkdirat(fd, name.c_str(), 0755), 0);
        const int below = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY);
        ::close(fd);
        fd = below;
    }
    // close(-1) fails, so a non-negative result shows the leaf was created.
    ASSERT_GE(::close(::openat(fd, "leaf", O_WRONLY | O_CREAT, 0644)), 0);
    ::close(fd);
    ASSERT_TRUE(remove_tree(top));
    EXPECT_FALSE(fs::exists(top));
}

// The unprivileged cases run the removal in the helper program as that user.
class RemoveTreeUnprivileged : public testing::AsNobody {
  protected:
    // A folder the unprivileged user owns and may delete entries from.
    fs::path owned_folder(const fs::path& path) {
        fs::create_directories(path);
        testing::give_to_nobody(path);
        return path;
    }
    // The probe exits 0 whatever the removal did; its stdout is "removed" or the error text.
    std::string remove_as_nobody(const fs::path& path) {
        const auto result = testing::run_unprivileged(probe(), {"remove-tree", path});
        EXPECT_EQ(result.exit_code, 0) << result.out << result.err;
        return result.out;
    }
};

// top and a subfolder are 0555 and the files 0444, all owned by the user. Removal is still
// expected to succeed. parent stays writable, so the entry for top itself can go.
TEST_F(RemoveTreeUnprivileged, ReadOnlyEntriesAreDeletedToo) {
    const fs::path parent = owned_folder(m_scratch / "parent");
    const fs::path top = owned_folder(parent / "top");
    const fs::path read_only = owned_folder(top / "read-only folder");
    for (const fs::path& file : {top / "read-only file", read_only / "inside"}) {
        testing::write_text(file, "x");
        testing::give_to_nobody(file);
        ::chmod(file.c_str(), 0444);
    }
    ::chmod(read_only.c_str(), 0555);
    ::chmod(top.c_str(), 0555);
    EXPECT_EQ(remove_as_nobody(top), "removed\n");
    EXPECT_FALSE(fs::exists(top));
}

// locked is root's and 0555, so its entry sub cannot be deleted, though sub's own files can.
TEST_F(RemoveTreeUnprivileged, StopsAtTheFirstEntryThatCannotBeDeleted) {
    // top/locked belongs to root, so its entry sub cannot be deleted; what sub held can.
    const fs::path top = owned_folder(m_scratch / "top");
    const fs::path locked = top / "locked";
    const fs::path sub = owned_folder(locked / "sub");
    for (const char* name : {"x", "y"}) {
        testing::write_text(sub / name, "x");
        testing::give_to_nobody(sub / name);
    }
    ::chmod(locked.c_str(), 0555);
    // Expected: EACCES reported, sub left empty, and locked's mode unchanged.
    EXPECT_EQ(remove_as_nobody(top), "Permission denied (os error 13)\n");
    EXPECT_TRUE(fs::is_directory(sub));
    EXPECT_TRUE(fs::is_empty(sub));
    EXPECT_EQ(fs::status(locked).permissions(), fs::perms(0555));
}

}  // namespace
}  // namespace velqa::platform
