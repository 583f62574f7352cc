// Test helper: a program (looked up on PATH when it has no slash) started with exact argument bytes
// and a chosen environment, its standard output and error collected through pipes.
#pragma once

#include <sys/types.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace velqa::testing {

// Standard streams a child may be started without, as a launcher may start it (`>&-`, `2>&-`).
enum class ClosedStreams { None, Output, Error, Both };

struct Finished {
    int exit_code = -1;  // -1 when ended by a signal
    std::string out;
    std::string err;
};

class ChildProcess {
  public:
    // `environment` replaces the inherited one for the named variables; an empty value removes
    // the variable. A closed stream is closed in the child and reads as empty here.
    ChildProcess(const std::string& program, const std::vector<std::string>& arguments,
                 const std::map<std::string, std::string>& environment = {},
                 ClosedStreams closed = ClosedStreams::None);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return m_pid; }

    // Reads standard output until it holds `text` or the stream ends; true when found.
    bool wait_for_output(const std::string& text, int timeout_ms = 30000);
    const std::string& output() const { return m_out; }

    // Still running (not yet reaped)?
    bool running();

    // Waits for the end, collecting the rest of both streams.
    Finished wait(int timeout_ms = 30000);

  private:
    void drain(int timeout_ms, const std::string* until);

    pid_t m_pid = -1;
    int m_out_fd = -1;
    int m_err_fd = -1;
    std::string m_out;
    std::string m_err;
    std::optional<int> m_status;
};

// Starts, waits and collects.
Finished run_program(const std::string& program, const std::vector<std::string>& arguments,
                     const std::map<std::string, std::string>& environment = {});

}  // namespace velqa::testing
