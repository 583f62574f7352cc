/*
 * Checks how find_program resolves a program name. The optional own folder is tried first, then
 * each element of the colon-separated search path in order, passing over entries that are not
 * executable or are folders. A name holding a slash comes back unchanged, an empty path element
 * stands for the working directory, and a miss gives ENOENT's message. own_folder must equal the
 * folder that holds the helper program.
 */
#include "platform/posix/program_lookup.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "platform_test_support.h"

namespace velqa::platform::posix {
namespace {

using testing::ScratchFolder;
namespace fs = std::filesystem;

void make_program(const fs::path& path, mode_t mode = 0755) {
    testing::write_text(path, "#!/bin/sh\n");
    ::chmod(path.c_str(), mode);
}

TEST(FindProgram, OwnFolderFirstThenSearchPathInOrder) {
    ScratchFolder scratch;
    const fs::path own = scratch / "own", first = scratch / "first", second = scratch / "second";
    for (const fs::path& folder : {own, first, second})
        fs::create_directory(folder);
    make_program(own / "everywhere");
    make_program(first / "everywhere");
    make_program(second / "everywhere");
    make_program(first / "on path");
    make_program(second / "on path");
    make_program(second / "second only");
    // The own folder's copy is mode 0644, so the search passes over it and picks the executable
    // one in the second folder.
    make_program(own / "not executable", 0644);
    make_program(second / "not executable");
    // A folder in the own folder has the same name as a program in the second folder; being a
    // folder, it is not taken.
    fs::create_directory(own / "a folder");
    make_program(second / "a folder");

    // The search path lists the first folder before the second, so names found in both resolve to
    // the first.
    const std::string path = first.string() + ":" + second.string();
    struct Case {
        const char* name;
        fs::path expected;
    };
    const Case cases[] = {
        {"everywhere", own / "everywhere"},      {"on path", first / "on path"},
        {"second only", second / "second only"}, {"not executable", second / "not executable"},
        {"a folder", second / "a folder"},
    };
    for (const Case& c : cases) {
        auto found = find_program(c.name, own, path);
        ASSERT_TRUE(found) << c.name;
        EXPECT_EQ(*found, c.expected) << c.name;
    }
    // With no own folder the search path alone decides, so "everywhere" now resolves to the first
    // folder.
    auto without_own = find_program("everywhere", std::nullopt, path);
    ASSERT_TRUE(without_own);
    EXPECT_EQ(*without_own, first / "everywhere");
}

TEST(FindProgram, NameWithSeparatorIsUsedUnchanged) {
    for (const char* name : {"/no/such/program", "./relative", "sub/program"}) {
        // The own folder "/" and the path "/bin" are never consulted here: even a nonexistent
        // absolute path comes back exactly as given.
        auto found = find_program(name, fs::path("/"), "/bin");
        ASSERT_TRUE(found) << name;
        EXPECT_EQ(*found, fs::path(name));
    }
}

TEST(FindProgram, EmptySearchPathElementIsTheWorkingDirectory) {
    ScratchFolder scratch;
    make_program(scratch / "here");
    const fs::path before = fs::current_path();
    fs::current_path(scratch.path());
    // The empty element between the two colons is the working directory. The result is given
    // relative to it as "./here", not as an absolute path.
    auto found = find_program("here", std::nullopt, "/nonexistent::/also-nonexistent");
    // The working directory is put back before any assertion can end the test, so later tests do
    // not run inside a scratch folder that is about to be removed.
    fs::current_path(before);
    ASSERT_TRUE(found);
    EXPECT_EQ(*found, fs::path("./here"));
}

TEST(FindProgram, MissingProgramIsNotFound) {
    ScratchFolder scratch;
    // An empty name is reported as not found too, with the same ENOENT text.
    for (const char* name : {"velqa-no-such-program", ""}) {
        auto found = find_program(name, scratch.path(), scratch.path().string());
        ASSERT_FALSE(found) << name;
        EXPECT_EQ(found.error().text(), "No such file or directory (os error 2)");
    }
}

TEST(OwnFolder, IsTheFolderOfThisExecutable) {
    const auto folder = own_folder();
    ASSERT_TRUE(folder);
    EXPECT_EQ(*folder, fs::path(VELQA_PLATFORM_PROBE).parent_path());
}

}  // namespace
}  // namespace velqa::platform::posix
