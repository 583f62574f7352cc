// Runs the shell on the calling thread, which must be the process's main thread: makes the
// asynchronous runtime (runtime/runtime.h) that the start-up hook spawns on, opens the display,
// creates the configured window and its web view, calls the start-up hook once, then runs the
// event loop. When the loop ends (the window was closed) the process ends with exit code 0, so
// this returns only when the shell cannot run.
#pragma once

#include "shell/application.h"
#include "shell/application_config.h"
#include "shell/asset_server.h"
#include "shell/shell_error.h"

namespace velqa::shell {

[[nodiscard]] ShellError run(ApplicationBuilder builder, ApplicationConfig config,
                             AssetServer assets);

}  // namespace velqa::shell
