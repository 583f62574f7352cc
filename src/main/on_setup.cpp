#include "main/on_setup.h"

#include "main/command_line_match.h"
#include "main/matches_debug_form.h"
#include "platform/console.h"
#include "text/failure_line.h"

namespace velqa::app {

shell::SetupResult on_setup(shell::Application& application, const StartTask& start_task) {
    const auto& config = application.config();
    auto matches = match_command_line(config.cli, config.package, application.command_line());
    if (!matches) {
        platform::write_stdout(text::failure_line("Failed catching args", matches.error().text()));
        return {};
    }
    // Complete before the task exists, so it precedes every line of the task.
    platform::write_stdout(std::string(parameter_prefix) + debug_form(*matches) + "\n");
    start_task(std::move(matches->args));
    return {};
}

}  // namespace velqa::app
