/*
 * Starts a program with posix_spawnp, routing its standard output and error into pipes (or closing
 * them) and running it with an environment built from this process's own plus the given changes.
 * drain polls both pipe read ends into m_out and m_err until they close, a wanted text shows up in
 * the output, or a deadline passes. running reaps the child without blocking and stores its
 * status. wait first drains, then polls every 10 ms until exit, and kills the child once the
 * shared deadline has passed. The destructor kills and reaps any child not yet reaped and closes
 * any pipe still open.
 */
#include "child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

// POSIX defines environ but does not declare it in any standard header, so it is declared here.
extern char** environ;

namespace velqa::testing {
namespace {

// Every inherited entry whose name is in `changes` is dropped, then each change with a non-empty
// value is appended. With changes {DISPLAY=":5", WAYLAND_DISPLAY=""}, both inherited variables are
// removed and only DISPLAY=:5 is added back. An entry with no '=' uses the whole line as its name.
std::vector<std::string> merged_environment(const std::map<std::string, std::string>& changes) {
    std::vector<std::string> result;
    for (char** entry = environ; *entry; ++entry) {
        const std::string line = *entry;
        const std::string name = line.substr(0, line.find('='));
        if (!changes.contains(name))
            result.push_back(line);
    }
    for (const auto& [name, value] : changes) {
        if (!value.empty())
            result.push_back(name + "=" + value);
    }
    return result;
}

// The returned pointers point into `texts`, so `texts` must outlive them and must not grow. The
// trailing nullptr is the terminator that argv and envp need.
std::vector<char*> pointers(std::vector<std::string>& texts) {
    std::vector<char*> result;
    for (auto& text : texts)
        result.push_back(text.data());
    result.push_back(nullptr);
    return result;
}

}  // namespace

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& arguments,
                           const std::map<std::string, std::string>& environment,
                           ClosedStreams closed) {
    int out_pipe[2];
    int err_pipe[2];
    // O_CLOEXEC keeps the pipe ends out of the started program. dup2 onto descriptor 1 or 2
    // creates a copy without that flag, so the redirected streams still reach the child.
    if (pipe2(out_pipe, O_CLOEXEC) != 0 || pipe2(err_pipe, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe");
    }
    const bool out_closed = closed == ClosedStreams::Output || closed == ClosedStreams::Both;
    const bool err_closed = closed == ClosedStreams::Error || closed == ClosedStreams::Both;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // A closed stream leaves the child with no descriptor 1 or 2. The parent still closes that
    // pipe's write end below, so reading it gives end-of-file at once and collects nothing.
    if (out_closed)
        posix_spawn_file_actions_addclose(&actions, 1);
    else
        posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1);
    if (err_closed)
        posix_spawn_file_actions_addclose(&actions, 2);
    else
        posix_spawn_file_actions_adddup2(&actions, err_pipe[1], 2);
    // argv[0] is the program text exactly as given, with the caller's arguments after it.
    std::vector<std::string> argv_texts{program};
    argv_texts.insert(argv_texts.end(), arguments.begin(), arguments.end());
    auto env_texts = merged_environment(environment);
    auto argv = pointers(argv_texts);
    auto envp = pointers(env_texts);
    // posix_spawnp looks the program up on PATH when the name has no slash. It returns an error
    // number instead of setting errno, so any non-zero value is a failure.
    const int failed =
        posix_spawnp(&m_pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent must close its write ends. Otherwise the pipes never report end-of-file, and
    // drain would always run until its deadline.
    close(out_pipe[1]);
    close(err_pipe[1]);
    m_out_fd = out_pipe[0];
    m_err_fd = err_pipe[0];
    if (failed != 0)
        throw std::runtime_error("cannot start " + program);
}

// Only a child that has not been reaped is killed. It is then reaped with a blocking waitpid so it
// does not stay behind as a zombie.
ChildProcess::~ChildProcess() {
    if (running()) {
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
    }
    if (m_out_fd >= 0)
        close(m_out_fd);
    if (m_err_fd >= 0)
        close(m_err_fd);
}

// Returns when both streams have ended, when `until` is found in the output gathered so far, or
// when the deadline passes. It searches the whole accumulated m_out, so text split across two
// reads is still found.
void ChildProcess::drain(int timeout_ms, const std::string* until) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (m_out_fd >= 0 || m_err_fd >= 0) {
        if (until && m_out.find(*until) != std::string::npos)
            return;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        if (left <= 0)
            return;
        // A descriptor already set to -1 is ignored by poll and reports no events, so one closed
        // stream does not stop the other from being read.
        pollfd fds[2] = {{m_out_fd, POLLIN, 0}, {m_err_fd, POLLIN, 0}};
        // A timeout or an interrupted poll just loops again. The remaining-time check above then
        // ends the loop once the deadline has passed.
        if (poll(fds, 2, static_cast<int>(left)) <= 0)
            continue;
        for (int index = 0; index < 2; ++index) {
            if (fds[index].revents == 0)
                continue;
            int& fd = index == 0 ? m_out_fd : m_err_fd;
            char buffer[4096];
            const ssize_t got = read(fd, buffer, sizeof buffer);
            // End-of-file or a read error closes that stream and marks it -1. The loop stops once
            // both are -1.
            if (got <= 0) {
                close(fd);
                fd = -1;
                continue;
            }
            (index == 0 ? m_out : m_err).append(buffer, static_cast<std::size_t>(got));
        }
    }
}

// Returns false when the text did not appear before the stream ended or the time ran out. Output
// read so far stays available through output().
bool ChildProcess::wait_for_output(const std::string& text, int timeout_ms) {
    drain(timeout_ms, &text);
    return m_out.find(text) != std::string::npos;
}

// After the first successful reap the stored status answers every later call. waitpid is not
// called again on a pid that may since have been reused.
bool ChildProcess::running() {
    if (m_status)
        return false;
    int status = 0;
    if (waitpid(m_pid, &status, WNOHANG) == m_pid)
        m_status = status;
    return !m_status;
}

// One deadline covers both phases: time spent draining is taken from the time left for waiting on
// the exit. A child still running after that is killed with SIGKILL and reaped, so m_status is
// always set before it is read.
Finished ChildProcess::wait(int timeout_ms) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    drain(timeout_ms, nullptr);
    while (running() && std::chrono::steady_clock::now() < deadline) {
        usleep(10000);
    }
    if (running()) {
        kill(m_pid, SIGKILL);
        int status = 0;
        waitpid(m_pid, &status, 0);
        m_status = status;
    }
    // A child ended by a signal is not WIFEXITED, so its exit code is reported as -1.
    const int code = WIFEXITED(*m_status) ? WEXITSTATUS(*m_status) : -1;
    return {code, m_out, m_err};
}

Finished run_program(const std::string& program, const std::vector<std::string>& arguments,
                     const std::map<std::string, std::string>& environment) {
    // The child is waited for with the default 30-second timeout. Its destructor then closes any
    // remaining descriptors.
    ChildProcess child(program, arguments, environment);
    return child.wait();
}

}  // namespace velqa::testing
