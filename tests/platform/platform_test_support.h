// Helpers for the platform tests: a scratch folder that goes away with the test, and running a
// program in a child process, also as an unprivileged user inside a fresh PID namespace.
#pragma once

#include <gtest/gtest.h>

#include "support/child_process.h"
#include "support/scratch_folder.h"

#include <filesystem>
#include <string>
#include <vector>

namespace velqa::platform::testing {

using velqa::testing::Finished;
using velqa::testing::kNobody;
using velqa::testing::run_program;
using velqa::testing::run_unprivileged;
using velqa::testing::ScratchFolder;

// Writes `text` into a new file.
void write_text(const std::filesystem::path& path, const std::string& text);

// Runs the program as the unprivileged user inside a new PID namespace with its own /proc,
// where the program is process 1 and nothing outside can be signalled; the caller must be root.
Finished run_unprivileged_in_pid_namespace(const std::string& program,
                                           const std::vector<std::string>& arguments);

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
