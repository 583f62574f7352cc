/*
 * Starts a child with fork and execvpe, using argv built from the program and its arguments, an
 * environment merged from the requested changes, and standard input from an in-memory file.
 * Standard output and error go to pipes, which a background thread drains into m_out and m_err
 * under m_lock, signalling m_changed on every change. wait_for_output and wait block on that
 * condition. reap records the waitpid status that running and wait consult. The destructor ends a
 * live child, writes to the stop pipe so the reader exits even if the streams stay open, joins it
 * and closes the descriptors.
 */
#include "support/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <stdexcept>

extern char** environ;

namespace velqa::testing {
namespace {

// An inherited entry is kept only if its name (the text before the first '=') is not in changes.
// Each change with a non-empty value is then appended, so {"PATH", ""} drops PATH and adds
// nothing.
std::vector<std::string> merged_environment(const std::map<std::string, std::string>& changes) {
    std::vector<std::string> result;
    for (char** entry = environ; *entry; ++entry) {
        const std::string line = *entry;
        if (!changes.contains(line.substr(0, line.find('='))))
            result.push_back(line);
    }
    for (const auto& [name, value] : changes) {
        if (!value.empty())
            result.push_back(name + "=" + value);
    }
    return result;
}

// The pointers refer into texts, so texts must outlive the result and must not be resized. The
// trailing nullptr ends the list, as exec requires.
std::vector<char*> pointers(std::vector<std::string>& texts) {
    std::vector<char*> result;
    for (auto& text : texts)
        result.push_back(text.data());
    result.push_back(nullptr);
    return result;
}

// A file that holds `input`, read from its start.
int input_file(const std::string& input) {
    // The input is held in a memory-backed file, so the child can read all of it without the
    // parent having to feed a pipe.
    const int fd = ::memfd_create("child-input", MFD_CLOEXEC);
    if (fd < 0)
        throw std::runtime_error("memfd_create failed");
    for (std::size_t done = 0; done < input.size();) {
        // write may take only part of the buffer, so the loop goes on from where the last call
        // stopped.
        const ssize_t wrote = ::write(fd, input.data() + done, input.size() - done);
        if (wrote <= 0)
            throw std::runtime_error("writing the child's input failed");
        done += static_cast<std::size_t>(wrote);
    }
    ::lseek(fd, 0, SEEK_SET);
    return fd;
}

// Only async-signal-safe calls between fork and exec: the test process may run threads.
[[noreturn]] void exec_child(pid_t parent, int input, int out, int err, const ChildOptions& options,
                             char** argv, char** envp) {
    ::prctl(PR_SET_PDEATHSIG, options.end_signal);
    // The parent pid was taken before fork. If the parent has already died before prctl ran, no
    // death signal would ever come, so the child exits with 127 instead.
    if (::getppid() != parent)
        ::_exit(127);
    const bool out_closed =
        options.closed == ClosedStreams::Output || options.closed == ClosedStreams::Both;
    const bool err_closed =
        options.closed == ClosedStreams::Error || options.closed == ClosedStreams::Both;
    // A closed stream is closed in the child; otherwise the pipe's write end is duplicated onto
    // it. dup2 leaves the new descriptor without close-on-exec, so it survives exec.
    const auto place = [](int fd, bool closed, int stream) {
        return closed ? ::close(stream) == 0 : ::dup2(fd, stream) >= 0;
    };
    if (::dup2(input, STDIN_FILENO) < 0 || !place(out, out_closed, STDOUT_FILENO) ||
        !place(err, err_closed, STDERR_FILENO)) {
        ::_exit(127);
    }
    // SIGXFSZ is ignored so that a write past the limit fails with EFBIG instead of ending the
    // child.
    if (options.file_size_limit) {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{*options.file_size_limit, *options.file_size_limit};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ::execvpe(argv[0], argv, envp);
    ::_exit(127);
}

}  // namespace

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& arguments,
                           const ChildOptions& options)
    : m_end_signal(options.end_signal) {
    int out_pipe[2];
    int err_pipe[2];
    // All pipes are close-on-exec, so the child's copies of the read ends and of the stop pipe
    // vanish at exec; only the dup2'd ends remain.
    if (::pipe2(out_pipe, O_CLOEXEC) != 0 || ::pipe2(err_pipe, O_CLOEXEC) != 0 ||
        ::pipe2(m_stop_fd, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe failed");
    }
    const int input = input_file(options.input);
    std::vector<std::string> argv_texts{program};
    argv_texts.insert(argv_texts.end(), arguments.begin(), arguments.end());
    auto env_texts = merged_environment(options.environment);
    auto argv = pointers(argv_texts);
    auto envp = pointers(env_texts);

    const pid_t parent = ::getpid();
    m_pid = ::fork();
    // exec_child never returns: it either becomes the program or calls _exit.
    if (m_pid == 0) {
        exec_child(parent, input, out_pipe[1], err_pipe[1], options, argv.data(), envp.data());
    }
    ::close(input);
    ::close(out_pipe[1]);
    ::close(err_pipe[1]);
    // The parent closed its write ends above, so end of file on these read ends means every writer
    // has closed.
    m_out_fd = out_pipe[0];
    m_err_fd = err_pipe[0];
    if (m_pid < 0)
        throw std::runtime_error("cannot start " + program);
    // The reader starts only once every descriptor it polls is set.
    m_reader = std::thread([this] { read_streams(); });
}

ChildProcess::~ChildProcess() {
    if (running()) {
        ::kill(m_pid, m_end_signal);
        // A blocking reap after the kill, so the child leaves no zombie.
        reap(0);
    }
    // Whatever else still holds the streams open (a program the child started), the reader stops.
    const char stop = 0;
    (void)!::write(m_stop_fd[1], &stop, 1);
    // The byte written to the stop pipe wakes the reader's poll even when another process still
    // holds the output pipes open.
    m_reader.join();
    for (int fd : {m_out_fd, m_err_fd, m_stop_fd[0], m_stop_fd[1]})
        ::close(fd);
}

void ChildProcess::read_streams() {
    bool out_open = true;
    bool err_open = true;
    while (out_open || err_open) {
        // A descriptor of -1 makes poll skip that entry, so a stream that has ended is not polled
        // again.
        pollfd fds[3] = {{out_open ? m_out_fd : -1, POLLIN, 0},
                         {err_open ? m_err_fd : -1, POLLIN, 0},
                         {m_stop_fd[0], POLLIN, 0}};
        // A failed poll (for example, one interrupted by a signal) is simply retried.
        if (::poll(fds, 3, -1) < 0)
            continue;
        // The stop pipe takes precedence: the loop ends even while both streams are still open.
        if (fds[2].revents != 0)
            break;
        for (int index = 0; index < 2; ++index) {
            if (fds[index].revents == 0)
                continue;
            char buffer[4096];
            const ssize_t got = ::read(fds[index].fd, buffer, sizeof buffer);
            const std::lock_guard guard(m_lock);
            // A read of 0 (end of file) or an error marks that stream as ended.
            if (got <= 0) {
                (index == 0 ? out_open : err_open) = false;
            } else {
                (index == 0 ? m_out : m_err).append(buffer, static_cast<std::size_t>(got));
            }
            m_changed.notify_all();
        }
    }
    const std::lock_guard guard(m_lock);
    m_streams_ended = true;
    m_changed.notify_all();
}

bool ChildProcess::wait_for_output(const std::string& text, int timeout_ms) {
    std::unique_lock guard(m_lock);
    // The wait also ends when the streams end, so a child that exits without the text does not
    // cost the full timeout. The text is checked again afterwards, so the result is false on a
    // timeout and on an end without the text.
    return m_changed.wait_for(guard, std::chrono::milliseconds(timeout_ms), [&] {
        return m_out.find(text) != std::string::npos || m_streams_ended;
    }) && m_out.find(text) != std::string::npos;
}

std::string ChildProcess::output() const {
    const std::lock_guard guard(m_lock);
    return m_out;
}

void ChildProcess::reap(int options) {
    int status = 0;
    pid_t done;
    // waitpid is repeated while a signal interrupts it.
    while ((done = ::waitpid(m_pid, &status, options)) < 0 && errno == EINTR) {
    }
    // With WNOHANG, waitpid returns 0 while the child still runs, and then no status is stored.
    if (done == m_pid)
        m_status = status;
}

bool ChildProcess::running() {
    // Once a status is stored, waitpid is not called again for the same child.
    if (!m_status)
        reap(WNOHANG);
    return !m_status;
}

Finished ChildProcess::wait(int timeout_ms) {
    // The deadline covers both the end of the streams and the exit of the child. For example, with
    // 30000 ms, time spent waiting for the streams is taken from what remains for the exit.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    {
        std::unique_lock guard(m_lock);
        m_changed.wait_until(guard, deadline, [&] { return m_streams_ended; });
    }
    // The exit is polled every 10 ms until the deadline; a child still alive after it is killed
    // with SIGKILL and reaped.
    while (running() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (running()) {
        ::kill(m_pid, SIGKILL);
        reap(0);
    }
    const std::lock_guard guard(m_lock);
    // A child ended by a signal reports exit code -1 and that signal; a normal exit reports signal
    // 0.
    return {WIFEXITED(*m_status) ? WEXITSTATUS(*m_status) : -1,
            WIFSIGNALED(*m_status) ? WTERMSIG(*m_status) : 0, m_out, m_err};
}

Finished run_program(const std::string& program, const std::vector<std::string>& arguments,
                     const ChildOptions& options) {
    ChildProcess child(program, arguments, options);
    return child.wait();
}

std::vector<std::string> unprivileged_command(const std::string& program,
                                              const std::vector<std::string>& arguments) {
    // Both the real and effective user and group ids become kNobody, and supplementary groups are
    // cleared. The "--" keeps the program's own arguments from being read as setpriv options.
    const std::string id = std::to_string(kNobody);
    std::vector<std::string> command = {
        "setpriv", "--reuid=" + id, "--regid=" + id, "--clear-groups", "--", program};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return command;
}

Finished run_unprivileged(const std::string& program, const std::vector<std::string>& arguments,
                          const ChildOptions& options) {
    const auto command = unprivileged_command(program, arguments);
    // The first element, setpriv, becomes the program, and the rest its arguments.
    return run_program(command.front(), {command.begin() + 1, command.end()}, options);
}

}  // namespace velqa::testing
