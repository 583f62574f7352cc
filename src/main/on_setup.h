// The start-up hook: matches the command line against the schema and, on a match, writes the
// parameter line and starts the update task with the parsed values; on a failure it writes the
// failure line and starts nothing. It reports success either way, so the window always opens.
#pragma once

#include <functional>

#include "shell/application.h"
#include "update/option_map.h"

namespace velqa::app {

// Starts the update task with the values, detached (the program spawns `update_task` on the
// runtime; tests put their own starter in).
using StartTask = std::function<void(update::OptionMap)>;

// "Kiosk Parameters: ", then the parse result's debug form.
inline constexpr std::string_view parameter_prefix = "Kiosk Parameters: ";

shell::SetupResult on_setup(shell::Application& application, const StartTask& start_task);

}  // namespace velqa::app
