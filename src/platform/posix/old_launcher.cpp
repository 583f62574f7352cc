// The stand-in for "taskkill /f /pid <pid>": `kill -KILL <pid>`, started and not waited for.
#include <array>
#include <string>

#include "platform/posix/process_id.h"
#include "platform/process.h"

namespace velqa::platform {

Expected<void, OsError> stop_old_launcher(std::string_view process_id) {
    const auto pid = posix::plain_process_id(process_id, posix::system_pid_limit());
    // Any other text must never reach `kill`. Nothing is started, as when the terminating
    // program fails on its own, and the caller goes on.
    if (!pid)
        return {};
    const std::array<std::string, 2> arguments{"-KILL", *pid};
    return start_program("kill", arguments);
}

}  // namespace velqa::platform
