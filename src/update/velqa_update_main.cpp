// velqa-update: the update task without a window. It takes the four values as plain arguments,
// builds the same option map the windowed program's command-line match builds, and runs the same
// task on the same runtime. The task ends the process with exit code 0 once the new launcher is
// started; when it ends on a failure there is no window to keep open, so the program exits with 1.
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/use_future.hpp>

#include <exception>
#include <string>

#include "platform/console.h"
#include "platform/program_arguments.h"
#include "platform/standard_streams.h"
#include "runtime/runtime.h"
#include "update/option_map.h"
#include "update/update_task.h"

namespace {

constexpr const char* kArgumentNames[] = {"local-path", "download-path", "new-version",
                                          "launcher-pid"};

}  // namespace

int main(int argc, char** argv) {
    velqa::platform::fill_closed_standard_streams();
    using velqa::platform::write_stderr;
    const auto arguments = velqa::platform::program_arguments(argc, argv);
    if (arguments.size() != 4) {
        write_stderr(
            "usage: velqa-update <local-path> <download-path> <new-version> <launcher-pid>\n");
        return 2;
    }
    velqa::update::OptionMap options;
    for (int i = 0; i < 4; ++i) {
        if (!arguments[i]) {
            write_stderr(std::string("velqa-update: the ") + kArgumentNames[i] +
                         " argument is not valid Unicode\n");
            return 2;
        }
        options[kArgumentNames[i]] = {boost::json::string(*arguments[i]), 1};
    }

    auto runtime = velqa::runtime::executor();
    if (!runtime) {
        write_stderr("velqa-update: cannot start the runtime's worker threads: " +
                     runtime.error().text() + "\n");
        return 1;
    }
    auto done = boost::asio::co_spawn(
        *runtime,
        velqa::update::update_task(std::move(options), velqa::update::system_services(),
                                   velqa::update::console_lines()),
        boost::asio::use_future);
    try {
        done.get();
    } catch (const std::exception& error) {
        write_stderr(std::string("velqa-update: ") + error.what() + "\n");
    }
    return 1;
}
