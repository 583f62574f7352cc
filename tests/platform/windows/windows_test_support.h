// Helpers for the Windows platform tests: a scratch folder that goes away with the test, telling
// Wine from Windows, and running the probe program with its standard output captured.
#pragma once

#include <gtest/gtest.h>

#include "support/scratch_folder.h"

#include <filesystem>
#include <functional>
#include <string>

namespace velqa::platform::testing {

using velqa::testing::ScratchFolder;

void write_text(const std::filesystem::path& path, const std::string& text);
std::string read_text(const std::filesystem::path& path);

// Wine answers some calls differently from Windows; the cases that cannot show the Windows
// behaviour under it are skipped with a message saying so.
bool running_under_wine();

struct Captured {
    std::string output;  // what reached standard output
    unsigned exit_code = 0;
};

// Runs `start` with this process's standard output (and error) pointing into a fresh inheritable
// pipe, then reads the pipe until every writer has closed it. `wait_for` names a process to wait
// for, when `start` yields one.
Captured capture_output(const std::function<void()>& start);

// The probe's path, next to the test programs.
std::filesystem::path probe_path();

}  // namespace velqa::platform::testing
