// Stands in for the platform's folder look-up in the window fixture until the platform layer
// provides it: $XDG_DATA_HOME when absolute, else $HOME/.local/share.
#include "platform/folders.h"

#include <cstdlib>

namespace velqa::platform {

std::optional<std::filesystem::path> local_app_data_folder() {
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && data[0] == '/')
        return data;
    if (const char* home = std::getenv("HOME"); home && home[0] == '/') {
        return std::filesystem::path(home) / ".local" / "share";
    }
    return std::nullopt;
}

}  // namespace velqa::platform
