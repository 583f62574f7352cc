#include <array>
#include <string>

#include "platform/process.h"

namespace velqa::platform {

// The process id text is passed unchecked: it is one argument of taskkill, quoted as needed, so
// no text can add arguments of its own; taskkill itself refuses what is no process id.
Expected<void, OsError> stop_old_launcher(std::string_view process_id) {
    const std::array<std::string, 3> arguments{"/f", "/pid", std::string(process_id)};
    return start_program("taskkill", arguments);
}

}  // namespace velqa::platform
