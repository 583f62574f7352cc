/*
 * Checks that start_program launches a program without waiting for it, and that the program
 * inherits the caller's standard streams, working folder, environment and an ordinary signal
 * setup, and gets its arguments byte for byte. Each successful start runs inside a child forked by
 * run_with_pipes, which points the child's streams at pipes and returns what came back. Inside the
 * child, tell reports the start result through a fourth pipe. The parent reads that report before
 * it feeds standard input. Failure cases call start_program directly and compare the OsError text.
 */
#include "platform/process.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform_test_support.h"

namespace velqa::platform {
namespace {

using testing::ScratchFolder;
namespace fs = std::filesystem;

// Helper program whose first argument picks what it does: "streams", "args", "signals" or "exit"
// here.
const fs::path kProbe = VELQA_PLATFORM_PROBE;

// What the parent read from the child's standard output, standard error and the note pipe, each up
// to end of file.
struct Streams {
    std::string out, err, note;
};

// Runs `body` in a forked child whose three standard streams are pipes, so that a program it
// starts inherits them. `note` is a fourth pipe, written by the child after `body` returned and
// read before anything reaches the child's standard input: a start that waited for the program
// would never get there.
Streams run_with_pipes(const std::function<void(int note)>& body, const std::string& input) {
    // Every pipe end is close-on-exec, so at exec only the copies dup2 makes onto 0 to 2 reach a
    // started program, because dup2 does not carry the flag. If the probe held note[1], the
    // parent's read of the note would not end until the probe itself exited.
    int in[2], out[2], err[2], note[2];
    for (int* fds : {in, out, err, note})
        EXPECT_EQ(::pipe2(fds, O_CLOEXEC), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(in[0], STDIN_FILENO);
        ::dup2(out[1], STDOUT_FILENO);
        ::dup2(err[1], STDERR_FILENO);
        // _exit closes note[1] and skips the exit handlers and gtest teardown that the forked copy
        // of this process would otherwise run.
        body(note[1]);
        ::_exit(0);
    }
    // The parent drops its copies of the child's ends. Otherwise it would hold write ends open
    // itself and never see end of file on them.
    for (int fd : {in[0], out[1], err[1], note[1]})
        ::close(fd);
    // Reads until read returns 0 at end of file, or fails, then closes the descriptor.
    auto drain = [](int fd) {
        std::string text;
        char buffer[4096];
        for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
            text.append(buffer, n);
        ::close(fd);
        return text;
    };
    Streams streams;
    // Only the forked child holds note[1], so this read ends only once body has returned and the
    // child has exited.
    streams.note = drain(note[0]);
    // Closing right after writing gives the probe end of input after its one line.
    EXPECT_EQ(::write(in[1], input.data(), input.size()), static_cast<ssize_t>(input.size()));
    ::close(in[1]);
    streams.out = drain(out[0]);
    streams.err = drain(err[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // The forked child always leaves through _exit(0), so this only catches a crash or a signal in
    // body.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    return streams;
}

// Sends "started" on success, otherwise the error text, for the parent to compare.
void tell(int note, const Expected<void, OsError>& started) {
    const std::string text = started ? "started" : started.error().text();
    EXPECT_GT(::write(note, text.data(), text.size()), 0);
}

// The folder change and the variable are made in the forked child only, so the test process keeps
// its own. The probe is expected to print its cwd, the variable and the stdin line to stdout, and
// a fixed line to stderr.
TEST(StartProgram, InheritsStreamsDirectoryAndEnvironmentWithoutWaiting) {
    ScratchFolder scratch;
    const Streams streams = run_with_pipes(
        [&](int note) {
            ::chdir(scratch.path().c_str());
            ::setenv("VELQA_PROBE_VALUE", "inherited", 1);
            const std::vector<std::string> arguments{"streams"};
            tell(note, start_program(kProbe.string(), arguments));
        },
        "line for the child\n");
    EXPECT_EQ(streams.note, "started");
    EXPECT_EQ(streams.out,
              "cwd " + scratch.path().string() + "\nvalue inherited\nstdin line for the child\n");
    EXPECT_EQ(streams.err, "to stderr\n");
}

// "args" selects the probe's mode and is not echoed. Each later argument comes back bracketed on
// its own line, so the empty one shows as "[]".
TEST(StartProgram, PassesEveryArgumentUnchanged) {
    const std::vector<std::string> arguments{
        "args", "", "two words", "tab\there", "\"quoted\"", "back\\slash\\", "'single'", "-KILL"};
    const Streams streams = run_with_pipes(
        [&](int note) { tell(note, start_program(kProbe.string(), arguments)); }, "");
    EXPECT_EQ(streams.note, "started");
    EXPECT_EQ(streams.out,
              "[]\n[two words]\n[tab\there]\n[\"quoted\"]\n[back\\slash\\]\n['single']\n[-KILL]\n");
}

// With SIGPIPE ignored and SIGUSR1 blocked before the start, the probe is expected to report
// SIGPIPE at its default and SIGUSR1 unblocked.
TEST(StartProgram, ChildStartsWithOrdinarySignals) {
    // This process ignores SIGPIPE for its console, and a worker thread may block signals.
    const Streams streams = run_with_pipes(
        [&](int note) {
            ::signal(SIGPIPE, SIG_IGN);
            sigset_t usr1;
            sigemptyset(&usr1);
            sigaddset(&usr1, SIGUSR1);
            ::sigprocmask(SIG_BLOCK, &usr1, nullptr);
            const std::vector<std::string> arguments{"signals"};
            tell(note, start_program(kProbe.string(), arguments));
        },
        "");
    EXPECT_EQ(streams.note, "started");
    EXPECT_EQ(streams.out, "SIGPIPE default\nSIGUSR1 open\n");
}

// Both scripts sit in a folder put at the front of PATH. The probe's bare name must still run the
// real probe ("[hello]"), while a name found only on PATH runs the script, which prints "decoy"
// and its first argument.
TEST(StartProgram, BareNameIsFoundInTheOwnFolderBeforeThePath) {
    ScratchFolder scratch;
    const std::string name = kProbe.filename().string();
    for (const std::string& decoy : {name, std::string("velqa-path-only-probe")}) {
        testing::write_text(scratch / decoy, "#!/bin/sh\necho \"decoy $1\"\n");
        ::chmod((scratch / decoy).c_str(), 0755);
    }
    // Assumes PATH is set in the test's environment; getenv returning null here would be undefined
    // behaviour in the string concatenation.
    const std::string path = scratch.path().string() + ":" + std::getenv("PATH");
    const std::vector<std::string> arguments{"args", "hello"};
    for (const auto& [program, expected] :
         {std::pair{name, std::string("[hello]\n")},
          std::pair{std::string("velqa-path-only-probe"), std::string("decoy args\n")}}) {
        const Streams streams = run_with_pipes(
            [&](int note) {
                ::setenv("PATH", path.c_str(), 1);
                tell(note, start_program(program, arguments));
            },
            "");
        EXPECT_EQ(streams.note, "started") << program;
        EXPECT_EQ(streams.out, expected) << program;
    }
}

// A name on no PATH folder and a missing absolute path give ENOENT. A file without execute bits
// and a folder give EACCES. A NUL inside the program or an argument gives EINVAL.
TEST(StartProgram, ProgramThatCannotStartIsAnError) {
    ScratchFolder scratch;
    testing::write_text(scratch / "not executable", "#!/bin/sh\n");
    ::chmod((scratch / "not executable").c_str(), 0644);
    struct Case {
        std::string program;
        std::vector<std::string> arguments;
        const char* text;
    };
    const Case cases[] = {
        {"velqa-no-such-program", {}, "No such file or directory (os error 2)"},
        {(scratch / "missing").string(), {}, "No such file or directory (os error 2)"},
        {(scratch / "not executable").string(), {}, "Permission denied (os error 13)"},
        {scratch.path().string(), {}, "Permission denied (os error 13)"},
        {kProbe.string(), {std::string("a\0b", 3)}, "Invalid argument (os error 22)"},
        {std::string("probe\0x", 7), {}, "Invalid argument (os error 22)"},
    };
    // No fork is needed here, since a failing call starts nothing.
    for (const Case& c : cases) {
        auto started = start_program(c.program, c.arguments);
        ASSERT_FALSE(started) << c.program;
        EXPECT_EQ(started.error().text(), c.text) << c.program;
    }
}

// The probe's "exit" mode is expected to end with code 7 after writing "buffered".
TEST(ExitProcess, FlushesOutputAndSkipsExitHandlers) {
    const auto result = testing::run_program(kProbe.string(), {"exit"});
    EXPECT_EQ(result.exit_code, 7);
    EXPECT_EQ(result.out, "buffered");
}

}  // namespace
}  // namespace velqa::platform
