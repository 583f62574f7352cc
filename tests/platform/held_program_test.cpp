/*
 * Checks that a program opened with open_program_for_start is started from the opened file itself,
 * not from whatever its path names later. It also checks that the started program keeps the
 * caller's streams, working directory and environment. Each case runs in a forked child through
 * run_with_pipes: the child opens the program, runs an optional `meanwhile` step, then calls start
 * and reports the outcome on the `note` descriptor. The test reads that outcome back as
 * streams.note, together with the child's stdout and stderr. Failures from opening and from
 * starting are checked by their system message text.
 */
#include "platform/held_program.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "child_with_pipes.h"
#include "platform_test_support.h"

namespace velqa::platform {
namespace {

namespace fs = std::filesystem;
using testing::run_with_pipes;
using testing::ScratchFolder;
using testing::Streams;
using testing::tell;

// Path of the helper program, taken from the build; it echoes back what it was started with.
const fs::path kProbe = VELQA_PLATFORM_PROBE;

std::string read_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Written programs are made 0755 so they can be executed by path; with a "#!" first line they run
// through /bin/sh.
void write_program(const fs::path& path, const std::string& text) {
    testing::write_text(path, text);
    ::chmod(path.c_str(), 0755);
}

// Opens `path` in the forked child, lets `meanwhile` run, then starts what it holds.
Streams open_then_start(
    const fs::path& path, const std::vector<std::string>& arguments,
    const std::function<void()>& meanwhile = [] {}, const std::string& input = "") {
    return run_with_pipes(
        [&](int note) {
            auto held = open_program_for_start(path.string());
            // A failed open is sent on the note channel as the error, so the test sees it in place
            // of "started", and `meanwhile` does not run.
            if (!held)
                return tell(note, unexpected(held.error()));
            // `meanwhile` runs between the open and the start, which is the window in which the
            // path can be swapped.
            meanwhile();
            tell(note, std::move(*held).start(arguments));
        },
        input);
}

TEST(HeldProgram, TheStartRunsTheOpenedFileWhateverItsPathNamesByThen) {
    ScratchFolder scratch;
    write_program(scratch / "decoy", "#!/bin/sh\necho decoy\n");
    const struct {
        const char* name;
        std::function<void(const fs::path&)> make;
        std::vector<std::string> arguments;
        const char* output;
    } cases[] = {
        {"a program",
         [](const fs::path& path) { fs::copy_file(kProbe, path); },
         {"args", "one", "two words"},
         "[one]\n[two words]\n"},
        // The interpreter opens the script by the descriptor's name, so it reads the held file.
        {"a script",
         [](const fs::path& path) { write_program(path, "#!/bin/sh\necho \"script $1\"\n"); },
         {"one"},
         "script one\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path launcher = scratch / c.name;
        c.make(launcher);
        // The decoy is copied to a new name and renamed over the launcher. This replaces the
        // folder entry in one step, while the held descriptor still refers to the old file. The
        // original program's output, together with decoy text read back from the path, shows that
        // the start used the opened file.
        const Streams streams = open_then_start(launcher, c.arguments, [&] {
            fs::copy_file(scratch / "decoy", scratch / "planted");
            fs::rename(scratch / "planted", launcher);
        });
        EXPECT_EQ(streams.note, "started");
        EXPECT_EQ(streams.out, c.output);
        // Confirms that the rename did change what the path names, so the expected output cannot
        // come from an untouched file.
        EXPECT_EQ(read_text(launcher), "#!/bin/sh\necho decoy\n");
    }
}

TEST(HeldProgram, TheChildInheritsStreamsDirectoryAndEnvironmentButNotTheHeldFile) {
    ScratchFolder scratch;
    const fs::path launcher = scratch / "launcher";
    fs::copy_file(kProbe, launcher);
    // The chdir and setenv run inside the child before the open, so they change only that child.
    // In "streams" mode the helper prints its working directory, the variable and one stdin line,
    // and writes a line to stderr.
    const Streams streams = run_with_pipes(
        [&](int note) {
            ::chdir(scratch.path().c_str());
            ::setenv("VELQA_PROBE_VALUE", "inherited", 1);
            auto held = open_program_for_start(launcher.string());
            const std::vector<std::string> arguments{"streams"};
            tell(note, held ? std::move(*held).start(arguments) : unexpected(held.error()));
        },
        "line for the child\n");
    EXPECT_EQ(streams.note, "started");
    EXPECT_EQ(streams.out,
              "cwd " + scratch.path().string() + "\nvalue inherited\nstdin line for the child\n");
    EXPECT_EQ(streams.err, "to stderr\n");

    // In "descriptors" mode the helper lists where each descriptor above 2 points. The launcher's
    // path must not appear there, showing that the held file does not reach the started program.
    const Streams descriptors = open_then_start(launcher, {"descriptors"});
    EXPECT_EQ(descriptors.note, "started");
    EXPECT_EQ(descriptors.out.find(launcher.string()), std::string::npos) << descriptors.out;
}

TEST(HeldProgram, WhatCannotBeOpenedOrStartedIsTheSystemsError) {
    ScratchFolder scratch;
    testing::write_text(scratch / "not executable", "#!/bin/sh\n");
    ::chmod((scratch / "not executable").c_str(), 0644);
    // Rows cover a missing path, a folder and a file without execute permission. They also cover a
    // path and an argument that each hold a NUL byte, which cannot be passed on as C strings and
    // must give error 22.
    const struct {
        std::string path;
        std::vector<std::string> arguments;
        const char* text;
    } cases[] = {
        {(scratch / "missing").string(), {}, "No such file or directory (os error 2)"},
        {scratch.path().string(), {}, "Is a directory (os error 21)"},
        {(scratch / "not executable").string(), {}, "Permission denied (os error 13)"},
        {kProbe.string() + std::string("\0x", 2), {}, "Invalid argument (os error 22)"},
        {kProbe.string(), {std::string("a\0b", 3)}, "Invalid argument (os error 22)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        auto held = open_program_for_start(c.path);
        // Open and start failures are merged into one Expected, so each row is checked the same
        // way whichever step refused it.
        const Expected<void, OsError> started =
            held ? std::move(*held).start(c.arguments) : unexpected(held.error());
        ASSERT_FALSE(started);
        EXPECT_EQ(started.error().text(), c.text);
    }
}

}  // namespace
}  // namespace velqa::platform
