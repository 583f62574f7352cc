// Test helper: a program (looked up on PATH when it has no slash) started with exact argument
// bytes, a chosen environment and standard input, its standard output and error collected through
// pipes as they come, so that a chatty child never blocks. A child still running when its owner
// goes away is killed, and so is one whose test process dies.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <condition_variable>
#include <csignal>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace velqa::testing {

// The unprivileged account the tests drop to (nobody on Debian).
inline constexpr unsigned kNobody = 65534;

// Standard streams a child may be started without, as a launcher may start it (`>&-`, `2>&-`).
enum class ClosedStreams { None, Output, Error, Both };

struct ChildOptions {
    // Replaces the inherited environment's variables of these names; an empty value removes one.
    std::map<std::string, std::string> environment{};
    // Everything the child reads from standard input.
    std::string input{};
    // The largest file the child may write; a write past it fails with EFBIG instead of ending
    // the child.
    std::optional<rlim_t> file_size_limit{};
    // Sent to a child still running when its owner goes away or its test process dies; a server
    // that cleans up after itself is given SIGTERM.
    int end_signal = SIGKILL;
    // Closed in the child; a closed stream reads as empty here.
    ClosedStreams closed = ClosedStreams::None;
};

struct Finished {
    int exit_code = -1;  // -1 when ended by a signal
    int signal = 0;      // the signal that ended it, else 0
    std::string out;
    std::string err;
};

class ChildProcess {
  public:
    ChildProcess(const std::string& program, const std::vector<std::string>& arguments,
                 const ChildOptions& options = {});
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return m_pid; }

    // Waits until standard output holds `text` or the stream ends; true when found.
    bool wait_for_output(const std::string& text, int timeout_ms = 30000);
    std::string output() const;

    // Still running (not yet reaped)?
    bool running();

    // Waits for the end of both streams and of the child, killing it at the deadline.
    Finished wait(int timeout_ms = 30000);

  private:
    void read_streams();
    void reap(int options);

    pid_t m_pid = -1;
    int m_end_signal = SIGKILL;
    int m_out_fd = -1;
    int m_err_fd = -1;
    int m_stop_fd[2] = {-1, -1};  // tells the reader to stop when the streams never end
    std::optional<int> m_status;

    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    std::string m_out;
    std::string m_err;
    bool m_streams_ended = false;
    std::thread m_reader;
};

// Starts, waits and collects.
Finished run_program(const std::string& program, const std::vector<std::string>& arguments,
                     const ChildOptions& options = {});

// "setpriv" with the arguments that run the program as the unprivileged account.
std::vector<std::string> unprivileged_command(const std::string& program,
                                              const std::vector<std::string>& arguments);

// Runs the program as the unprivileged account; the caller must be root.
Finished run_unprivileged(const std::string& program, const std::vector<std::string>& arguments,
                          const ChildOptions& options = {});

}  // namespace velqa::testing
