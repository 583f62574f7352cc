/*
 * Checks open_program_for_start on Windows and the held program it returns. While held, the file
 * stays readable by others but cannot be replaced, renamed, written or deleted. start, called on
 * the moved-from holder, runs the program with its arguments and lets go of the file once it
 * returns. Failures of either step are compared as system codes.
 */
#include "platform/held_program.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "text/path_text.h"
#include "windows_test_support.h"

namespace velqa::platform {
namespace {

namespace fs = std::filesystem;
using testing::capture_output;
using testing::ScratchFolder;

// Converts a path to the library's text form and expects the conversion to succeed.
std::string text_of(const fs::path& path) {
    std::string text;
    EXPECT_TRUE(text::path_to_text(path, text));
    return text;
}

// True if CreateFileW opens the existing file with this access and sharing; the handle is closed
// at once.
bool opens(const fs::path& path, DWORD access, DWORD sharing) {
    const HANDLE handle =
        ::CreateFileW(path.c_str(), access, sharing, nullptr, OPEN_EXISTING, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    ::CloseHandle(handle);
    return true;
}

// Sharing everything here means a refusal comes from the held program's own sharing, not the
// test's.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

TEST(HeldProgram, WhileHeldNobodyCanReplaceRenameWriteOrDeleteTheFile) {
    ScratchFolder scratch;
    const fs::path launcher = scratch / "Velqa Launcher.exe";
    const fs::path planted = scratch / "planted.exe";
    fs::copy_file(testing::probe_path(), launcher);
    testing::write_text(planted, "planted");
    auto held = open_program_for_start(text_of(launcher));
    ASSERT_TRUE(held) << held.error().text();

    const struct {
        const char* name;
        std::function<bool()> attempt;
    } attempts[] = {
        {"rename a file over it",
         [&] {
             return ::MoveFileExW(planted.c_str(), launcher.c_str(), MOVEFILE_REPLACE_EXISTING);
         }},
        {"rename it away",
         [&] { return ::MoveFileExW(launcher.c_str(), (scratch / "moved.exe").c_str(), 0); }},
        {"delete it", [&] { return ::DeleteFileW(launcher.c_str()); }},
        {"open it for writing", [&] { return opens(launcher, GENERIC_WRITE, kShareAll); }},
        {"open it for deletion", [&] { return opens(launcher, DELETE, kShareAll); }},
    };
    // Every attempt must fail while the program is held.
    for (const auto& attempt : attempts)
        EXPECT_FALSE(attempt.attempt()) << attempt.name;
    // Reading it stays open to others.
    EXPECT_TRUE(opens(launcher, GENERIC_READ, kShareAll));

    Expected<void, OsError> started;
    const std::vector<std::string> arguments{"args", "one", "two words"};
    // start consumes the holder. Output is captured so the probe's bracketed arguments, all but
    // the mode, can be compared.
    const auto captured = capture_output([&] { started = std::move(*held).start(arguments); });
    ASSERT_TRUE(started) << started.error().text();
    EXPECT_EQ(captured.output, "[one]\n[two words]\n");
    // Let go once the start has returned.
    EXPECT_TRUE(::MoveFileExW(planted.c_str(), launcher.c_str(), MOVEFILE_REPLACE_EXISTING));
}

// A missing file, a folder, a file open elsewhere for writing, a non-program, and a NUL in the
// path or an argument. Each must fail with its own code at whichever step stops it.
TEST(HeldProgram, WhatCannotBeOpenedOrStartedIsTheSystemsError) {
    ScratchFolder scratch;
    testing::write_text(scratch / "not-a-program.exe", "text");
    testing::write_text(scratch / "being-written.exe", "text");
    const HANDLE writer = ::CreateFileW((scratch / "being-written.exe").c_str(), GENERIC_WRITE,
                                        kShareAll, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);
    const struct {
        std::string path;
        std::vector<std::string> arguments;
        DWORD code;
    } cases[] = {
        {text_of(scratch / "missing.exe"), {}, ERROR_FILE_NOT_FOUND},
        {text_of(scratch.path()), {}, ERROR_ACCESS_DENIED},
        // Another writer could change it after the check.
        {text_of(scratch / "being-written.exe"), {}, ERROR_SHARING_VIOLATION},
        {text_of(scratch / "not-a-program.exe"), {}, ERROR_BAD_EXE_FORMAT},
        {text_of(testing::probe_path()) + std::string("\0x", 2), {}, ERROR_INVALID_PARAMETER},
        {text_of(testing::probe_path()), {std::string("a\0b", 3)}, ERROR_INVALID_PARAMETER},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        auto held = open_program_for_start(c.path);
        // Folds a failure from either step into one result.
        const Expected<void, OsError> started =
            held ? std::move(*held).start(c.arguments) : unexpected(held.error());
        ASSERT_FALSE(started);
        EXPECT_EQ(started.error().code(), static_cast<int>(c.code)) << started.error().text();
    }
    ::CloseHandle(writer);
}

}  // namespace
}  // namespace velqa::platform
