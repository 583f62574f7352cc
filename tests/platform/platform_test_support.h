// Helpers for the platform tests: a scratch folder that goes away with the test, and running a
// program in a child process with its standard output captured, also as an unprivileged user
// and inside a fresh PID namespace.
#pragma once

#include <gtest/gtest.h>

#include "support/scratch_folder.h"

#include <filesystem>
#include <string>
#include <vector>

namespace velqa::platform::testing {

// The unprivileged account the tests drop to (nobody on Debian).
inline constexpr unsigned kNobody = 65534;

using velqa::testing::ScratchFolder;

struct ChildResult {
    int status = -1;  // as waitpid reports it
    std::string output;
};

// Writes `text` into a new file.
void write_text(const std::filesystem::path& path, const std::string& text);

// Runs the program `argv[0]` (looked up on PATH) with its standard output captured.
ChildResult run_captured(const std::vector<std::string>& argv);

// The same as the unprivileged user; the caller must be root.
ChildResult run_unprivileged(std::vector<std::string> argv);

// The same inside a new PID namespace with its own /proc, where the program is process 1 and
// nothing outside can be signalled; the caller must be root.
ChildResult run_unprivileged_in_pid_namespace(std::vector<std::string> argv);

bool exited_with(const ChildResult& result, int code);

// Hands a path to the unprivileged user.
void give_to_nobody(const std::filesystem::path& path);

// A copy of the helper program inside `scratch`, which the unprivileged user can run wherever
// the build folder lies (a clone under /root, say).
std::string probe_for_nobody(const ScratchFolder& scratch);

// Cases that run the helper program as the unprivileged user; skipped unless run as root.
class AsNobody : public ::testing::Test {
  protected:
    void SetUp() override;
    std::string probe() const { return probe_for_nobody(m_scratch); }
    ScratchFolder m_scratch;
};

}  // namespace velqa::platform::testing
