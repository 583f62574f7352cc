// velqa-update: the update task without a window. It takes the four values as plain arguments,
// builds the same option map the windowed program's command-line match builds, and runs the same
// task on the same runtime. The task ends the process with exit code 0 once the new launcher is
// started; when it ends on a failure there is no window to keep open, so the program exits with 1.
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/use_future.hpp>

#include <exception>
#include <string>

#include "platform/console.h"
#include "runtime/runtime.h"
#include "text/utf8.h"
#include "update/option_map.h"
#include "update/update_task.h"

namespace {

constexpr const char* kArgumentNames[] = {"local-path", "download-path", "new-version",
                                          "launcher-pid"};

}  // namespace

int main(int argc, char** argv) {
    using velqa::platform::write_stderr;
    if (argc != 5) {
        write_stderr(
            "usage: velqa-update <local-path> <download-path> <new-version> <launcher-pid>\n");
        return 2;
    }
    velqa::update::OptionMap options;
    for (int i = 0; i < 4; ++i) {
        const std::string value = argv[i + 1];
        if (!velqa::text::is_valid_utf8(value)) {
            write_stderr(std::string("velqa-update: the ") + kArgumentNames[i] +
                         " argument is not valid UTF-8\n");
            return 2;
        }
        options[kArgumentNames[i]] = {boost::json::string(value), 1};
    }

    auto done = boost::asio::co_spawn(velqa::runtime::executor(),
                                      velqa::update::update_task(std::move(options)),
                                      boost::asio::use_future);
    try {
        done.get();
    } catch (const std::exception& error) {
        write_stderr(std::string("velqa-update: ") + error.what() + "\n");
    }
    return 1;
}
