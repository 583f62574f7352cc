/*
 * Adds the start-up hook and a close gate to the shell builder, then passes the builder, the
 * configuration and the embedded page server to shell::run. The setup lambda owns the moved-in
 * start_task, and each close request waits in when_replacement_ends.
 */
#include "main/run_application.h"

#include "main/application_config.h"
#include "main/embedded_page.h"
#include "platform/console.h"
#include "shell/run.h"
#include "update/replacement_stretch.h"

namespace velqa::app {

int run_application(std::vector<std::string> command_line, StartTask start_task) {
    shell::ApplicationBuilder builder;
    builder.command_line(std::move(command_line))
        .setup([start = std::move(start_task)](shell::Application& application) {
            return on_setup(application, start);
        })
        // A close that comes while the update replaces the installation waits for its end.
        .close_gate(
            [](shell::CloseAction close) { update::when_replacement_ends(std::move(close)); });
    // The code after this line runs only when shell::run has returned an error.
    const shell::ShellError error =
        shell::run(std::move(builder), application_config(), embedded_page_server());
    platform::write_stderr("error while running kiosk application: " + error.debug_form() + "\n");
    return shell_failure_exit_code;
}

}  // namespace velqa::app
