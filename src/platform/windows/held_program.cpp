#include "platform/held_program.h"

#include <windows.h>

#include <filesystem>

#include "platform/windows/detached_start.h"
#include "platform/windows/wide.h"

namespace velqa::platform {

Expected<HeldProgram, OsError> open_program_for_start(std::string_view path) {
    if (auto checked = windows::check_command_texts(path, {}); !checked)
        return unexpected(checked.error());
    // Others may read the file but not write, rename, replace or delete it while it is held: the
    // file at this path stays the file that was opened. The handle is not inherited.
    const std::wstring wide = windows::to_wide(path);
    const HANDLE handle = ::CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return unexpected(OsError::last());
    return HeldProgram(std::string(path),
                       File::adopt(reinterpret_cast<FileHandleTraits::Handle>(handle)));
}

Expected<void, OsError> HeldProgram::start(std::span<const std::string> arguments) && {
    auto started =
        windows::start_detached(std::filesystem::path(windows::to_wide(m_path)), m_path, arguments);
    m_file.close();
    return started;
}

}  // namespace velqa::platform
