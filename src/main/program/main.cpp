// The windowed program: the update task runs on the runtime while the window shows the page.
#include <string>
#include <vector>

#include "main/run_application.h"
#include "platform/standard_streams.h"
#include "runtime/runtime.h"
#include "update/update_task.h"

int main(int argc, char** argv) {
    velqa::platform::fill_closed_standard_streams();
    return velqa::app::run_application(
        std::vector<std::string>(argv, argv + argc), [](velqa::update::OptionMap options) {
            // The shell made the runtime before it ran the hook: the spawn finds it there.
            (void)velqa::runtime::spawn_detached(
                velqa::update::update_task(std::move(options), velqa::update::system_services(),
                                           velqa::update::console_lines()));
        });
}
