// The main routine: the shell's builder with the start-up hook, the configuration and the page,
// then the shell runs. The window's close ends the process with 0; when the shell cannot run, one
// fatal report goes to standard error and the result is 101.
#pragma once

#include <string>
#include <vector>

#include "main/on_setup.h"

namespace velqa::app {

inline constexpr int shell_failure_exit_code = 101;

// `command_line` as handed to the program. Returns only when the shell cannot run.
int run_application(std::vector<std::string> command_line, StartTask start_task);

}  // namespace velqa::app
