/*
 * Checks on Windows: start_program, program lookup through windows::find_program and
 * program_folders, stop_old_launcher, exit_process, and how the probe reads arguments from the
 * wide command line. run_probe starts the probe by bare name under capture_output.
 * start_waiting_probe and run_probe_with_line call CreateProcessW themselves, so the tests control
 * the raw command line and the handles. Failures are compared as system codes.
 */
#include "platform/process.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "platform/command_line.h"
#include "platform/windows/find_handle.h"
#include "platform/windows/program_lookup.h"
#include "text/path_text.h"
#include "text/utf16.h"
#include "windows_test_support.h"

namespace velqa::platform {
namespace {

using testing::capture_output;
using testing::ScratchFolder;

// The bare name must resolve through program lookup; a failed start is flagged, but the output is
// still returned.
testing::Captured run_probe(std::vector<std::string> arguments) {
    Expected<void, OsError> started;
    auto captured =
        capture_output([&] { started = start_program("velqa_windows_probe", arguments); });
    EXPECT_TRUE(started) << started.error().text();
    return captured;
}

TEST(StartProgram, FindsABareNameInTheOwnFolderAndPassesEveryArgumentUnchanged) {
    // Texts that stress command-line quoting: empty, spaces, a tab, lone and escaped quotes,
    // backslashes before the end of an argument, and non-ASCII up to a non-BMP character. Each
    // must come back unchanged.
    const std::vector<std::string> arguments{
        "args",
        "",
        "plain",
        "a b",
        "\t",
        R"(")",
        R"(a\)",
        R"(a b\)",
        R"(\\")",
        R"("a b")",
        "--",
        "-x",
        "\u00fc \U0001F600",
    };
    const auto captured = run_probe(arguments);
    std::string expected;
    // Starts at 1 because "args" is the mode and is not echoed.
    for (std::size_t i = 1; i < arguments.size(); ++i)
        expected += "[" + arguments[i] + "]\n";
    EXPECT_EQ(captured.output, expected);
}

TEST(StartProgram, TheChildInheritsWorkingFolderEnvironmentAndStreams) {
    ::SetEnvironmentVariableW(L"VELQA_PROBE_VALUE", L"inherited \u00fc");
    // Standard input from an empty inheritable pipe: the probe reads an empty line.
    SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
    // Inheritable handles let the probe receive the read end. The write end is closed at once, so
    // the probe reads end of input and prints an empty stdin line.
    HANDLE read_end = nullptr, write_end = nullptr;
    ASSERT_TRUE(::CreatePipe(&read_end, &write_end, &inheritable, 0));
    ::CloseHandle(write_end);
    // The original handle is restored after the run so later code keeps its real standard input.
    const HANDLE saved_in = ::GetStdHandle(STD_INPUT_HANDLE);
    ::SetStdHandle(STD_INPUT_HANDLE, read_end);
    const auto captured = run_probe({"streams"});
    ::SetStdHandle(STD_INPUT_HANDLE, saved_in);
    ::CloseHandle(read_end);
    ::SetEnvironmentVariableW(L"VELQA_PROBE_VALUE", nullptr);

    std::string cwd;
    ASSERT_TRUE(text::path_to_text(std::filesystem::current_path(), cwd));
    // The captured output holds both streams, with the stderr line last.
    EXPECT_EQ(captured.output, "cwd " + cwd + "\nvalue inherited \u00fc\nstdin \nto stderr\n");
}

TEST(StartProgram, FailsWithTheSystemsError) {
    auto missing = start_program("velqa-no-such-program", {});
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().code(), ERROR_FILE_NOT_FOUND);
    ScratchFolder scratch;
    auto by_path = start_program((scratch / "missing.exe").string(), {});
    ASSERT_FALSE(by_path);
    EXPECT_EQ(by_path.error().code(), ERROR_FILE_NOT_FOUND);
    testing::write_text(scratch / "not-a-program.exe", "text");
    EXPECT_FALSE(start_program((scratch / "not-a-program.exe").string(), {}));
}

// A NUL inside an argument and a quote inside the program name both give ERROR_INVALID_PARAMETER.
TEST(StartProgram, RefusesTextsThatWouldChangeTheCommandLine) {
    const std::vector<std::string> nul{std::string("a\0b", 3)};
    EXPECT_EQ(start_program("velqa_windows_probe", nul).error().code(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(start_program("probe\" extra", {}).error().code(), ERROR_INVALID_PARAMETER);
}

// A bare "tool" skips first/tool.com and finds second/tool.exe, so only .exe is appended. A name
// with an extension is found as given, a folder never matches, a name with a separator is returned
// unsearched, and an empty name is not found.
TEST(ProgramLookup, OrderExtensionAndPaths) {
    ScratchFolder scratch;
    std::filesystem::create_directories(scratch / "first");
    std::filesystem::create_directories(scratch / "second");
    std::filesystem::create_directories(scratch / "first" / "tool.exe.d");
    testing::write_text(scratch / "second" / "tool.exe", "");
    testing::write_text(scratch / "first" / "tool.com", "");
    testing::write_text(scratch / "second" / "tool.com", "");
    const std::vector<std::filesystem::path> folders{scratch / "first", scratch / "second"};

    auto found = windows::find_program("tool", folders);
    ASSERT_TRUE(found);
    EXPECT_EQ(*found, scratch / "second" / "tool.exe");
    found = windows::find_program("tool.com", folders);
    ASSERT_TRUE(found);
    EXPECT_EQ(*found, scratch / "first" / "tool.com");
    EXPECT_EQ(windows::find_program("tool.exe.d", folders).error().code(), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(*windows::find_program(R"(sub\tool)", folders), std::filesystem::path(L"sub\\tool"));
    EXPECT_EQ(*windows::find_program("sub/tool", folders), std::filesystem::path(L"sub/tool"));
    EXPECT_EQ(windows::find_program("", folders).error().code(), ERROR_FILE_NOT_FOUND);
}

// Expected order: the program's own folder, the System folder, the Windows folder, then PATH.
// taskkill must resolve into the System folder.
TEST(ProgramLookup, OwnFolderThenSystemThenWindowsThenPath) {
    const auto folders = windows::program_folders();
    ASSERT_GE(folders.size(), 3u);
    EXPECT_EQ(folders[0], testing::probe_path().parent_path());
    wchar_t system[MAX_PATH], windows_folder[MAX_PATH];
    ASSERT_GT(::GetSystemDirectoryW(system, MAX_PATH), 0u);
    ASSERT_GT(::GetWindowsDirectoryW(windows_folder, MAX_PATH), 0u);
    EXPECT_EQ(folders[1], std::filesystem::path(system));
    EXPECT_EQ(folders[2], std::filesystem::path(windows_folder));
    auto taskkill = windows::find_program("taskkill", folders);
    ASSERT_TRUE(taskkill);
    EXPECT_EQ(*taskkill, std::filesystem::path(system) / L"taskkill.exe");
}

// Starts the probe in its waiting mode and hands back its process.
windows::KernelHandle start_waiting_probe(DWORD& pid) {
    // Quoted probe path plus "wait". No handles are inherited; the thread handle is closed and the
    // process handle is kept.
    std::wstring line = L"\"" + testing::probe_path().wstring() + L"\" wait";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    EXPECT_TRUE(::CreateProcessW(testing::probe_path().c_str(), line.data(), nullptr, nullptr,
                                 FALSE, 0, nullptr, nullptr, &startup, &started));
    ::CloseHandle(started.hThread);
    pid = started.dwProcessId;
    return windows::KernelHandle(started.hProcess);
}

// stop_old_launcher only starts taskkill, so the probe's exit is awaited for up to 60 seconds.
TEST(StopOldLauncher, TaskkillEndsTheProcessById) {
    DWORD pid = 0;
    const windows::KernelHandle launcher = start_waiting_probe(pid);
    ASSERT_TRUE(launcher);
    Expected<void, OsError> stopped;
    capture_output([&] { stopped = stop_old_launcher(std::to_string(pid)); });
    ASSERT_TRUE(stopped) << stopped.error().text();
    // Not a timing check: taskkill was only started, so its work is awaited here.
    EXPECT_EQ(::WaitForSingleObject(launcher.get(), 60000), WAIT_OBJECT_0);
}

// Each text, including a pid followed by "/im", must still report success. The bystander must keep
// running, since the whole text reaches taskkill as one argument.
TEST(StopOldLauncher, AnyOtherTextIsOneArgumentThatTaskkillRefuses) {
    DWORD pid = 0;
    const windows::KernelHandle bystander = start_waiting_probe(pid);
    ASSERT_TRUE(bystander);
    const std::string texts[] = {"not a pid", "0", "",
                                 std::to_string(pid) + " /im velqa_windows_probe.exe"};
    for (const std::string& text : texts) {
        Expected<void, OsError> stopped;
        capture_output([&] { stopped = stop_old_launcher(text); });
        EXPECT_TRUE(stopped) << text;
    }
    EXPECT_EQ(::WaitForSingleObject(bystander.get(), 0), static_cast<DWORD>(WAIT_TIMEOUT));
    ::TerminateProcess(bystander.get(), 0);
}

// Runs the probe with `arguments` as the raw rest of its command line, to its end.
struct ProbeRun {
    // Everything the probe wrote, and its exit code.
    std::string output;
    DWORD code = 0;
};
// The handles are inherited and set through STARTF_USESTDHANDLES, so the probe writes into the
// captured output. The call waits without limit for the exit code.
ProbeRun run_probe_with_line(const std::wstring& arguments) {
    const std::wstring probe = testing::probe_path().wstring();
    ProbeRun run;
    run.output = capture_output([&] {
                     std::wstring line = L"\"" + probe + L"\" " + arguments;
                     STARTUPINFOW startup{};
                     startup.cb = sizeof startup;
                     startup.dwFlags = STARTF_USESTDHANDLES;
                     startup.hStdOutput = ::GetStdHandle(STD_OUTPUT_HANDLE);
                     startup.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
                     PROCESS_INFORMATION started{};
                     ASSERT_TRUE(::CreateProcessW(probe.c_str(), line.data(), nullptr, nullptr,
                                                  TRUE, 0, nullptr, nullptr, &startup, &started));
                     ::CloseHandle(started.hThread);
                     ::WaitForSingleObject(started.hProcess, INFINITE);
                     ::GetExitCodeProcess(started.hProcess, &run.code);
                     ::CloseHandle(started.hProcess);
                 }).output;
    return run;
}

// The probe's "exit" mode must end with code 7 after writing "buffered".
TEST(ExitProcess, FlushesStandardOutputAndEndsWithTheCode) {
    const ProbeRun run = run_probe_with_line(L"exit");
    EXPECT_EQ(run.output, "buffered");
    EXPECT_EQ(run.code, 7u);
}

// Expected: the quoted non-ASCII text stays whole, a\"b becomes a"b, the lone surrogate is named
// "(not valid Unicode)", and "" is an empty argument.
TEST(ProgramArguments, ComeFromTheWideCommandLineAndNameThoseThatAreNoText) {
    // What the ANSI argv would lose, and a lone surrogate, which no UTF-8 text can hold.
    const ProbeRun run =
        run_probe_with_line(L"args \"Gr\u00fc\u00dfe \U0001F600\" a\\\"b \xD800 \"\"");
    EXPECT_EQ(run.output, "[Gr\u00fc\u00dfe \U0001F600]\n[a\"b]\n(not valid Unicode)\n[]\n");
}

}  // namespace
}  // namespace velqa::platform
