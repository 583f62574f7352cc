// Runs the start-up hook on this process's own command line, with a task starter that reports
// instead of updating.
#include <string>
#include <vector>

#include "main/application_config.h"
#include "main/on_setup.h"
#include "platform/console.h"

int main(int argc, char** argv) {
    const auto config = velqa::app::application_config();
    velqa::shell::Application application(config, std::vector<std::string>(argv, argv + argc));
    const auto result = velqa::app::on_setup(application, [](velqa::update::OptionMap options) {
        velqa::platform::write_stdout("task started with " + std::to_string(options.size()) +
                                      " entries\n");
    });
    velqa::platform::write_stdout(result ? "setup succeeded\n" : "setup failed\n");
    return 0;
}
