#include "platform/held_program.h"

#include <array>
#include <filesystem>
#include <string>

#include "platform/posix/detached_start.h"

namespace velqa::platform {
namespace {

// A script names its interpreter in a first line that begins with "#!".
bool is_script(const File& file) {
    std::array<std::byte, 2> start{};
    const auto read = file.read_at(0, start);
    return read && *read == start.size() && start[0] == std::byte{'#'} &&
           start[1] == std::byte{'!'};
}

}  // namespace

Expected<HeldProgram, OsError> open_program_for_start(std::string_view path) {
    if (auto checked = posix::check_command_texts(path, {}); !checked)
        return unexpected(checked.error());
    auto file = File::open_for_reading(std::filesystem::path(path));
    if (!file)
        return unexpected(file.error());
    return HeldProgram(std::string(path), std::move(*file));
}

Expected<void, OsError> HeldProgram::start(std::span<const std::string> arguments) && {
    // The exec runs the open file itself, whatever its path names by now. A script's interpreter
    // is handed this same name and opens it in the child, so for a script the descriptor stays
    // open across the exec; for any other program it closes with the exec, as every other does.
    const int descriptor = static_cast<int>(m_file.native_handle());
    const std::string file = "/proc/self/fd/" + std::to_string(descriptor);
    auto started =
        posix::start_detached(file.c_str(), m_path, arguments, is_script(m_file) ? descriptor : -1);
    m_file.close();
    return started;
}

}  // namespace velqa::platform
