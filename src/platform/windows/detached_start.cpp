/*
 * Checks the program name and argument texts, then starts a program file as a child process that
 * runs on its own. start_detached calls check_command_texts first, so a text that would cut short
 * or split the command line fails with ERROR_INVALID_PARAMETER before any process is made. The
 * command line is built from the name and arguments and widened, and the child receives this
 * process's standard handles.
 */
#include "platform/windows/detached_start.h"

#include <windows.h>

#include "platform/command_line.h"
#include "platform/windows/find_handle.h"
#include "platform/windows/wide.h"

namespace velqa::platform::windows {
namespace {

bool holds_nul(std::string_view text) {
    return text.find('\0') != std::string_view::npos;
}

}  // namespace

Expected<void, OsError> check_command_texts(std::string_view program,
                                            std::span<const std::string> arguments) {
    if (holds_nul(program) || program.find('"') != std::string_view::npos)
        return unexpected(OsError::from_code(ERROR_INVALID_PARAMETER));
    for (const std::string& argument : arguments) {
        if (holds_nul(argument))
            return unexpected(OsError::from_code(ERROR_INVALID_PARAMETER));
    }
    return {};
}

Expected<void, OsError> start_detached(const std::filesystem::path& file, std::string_view program,
                                       std::span<const std::string> arguments) {
    if (auto checked = check_command_texts(program, arguments); !checked)
        return checked;
    // CreateProcessW may write into its command-line buffer, so the line is kept in a writable
    // std::wstring and passed through data().
    std::wstring command_line = to_wide(build_command_line(program, arguments));
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    // STARTF_USESTDHANDLES makes the child use the three handles set below; with inheritance on
    // (TRUE), they stay usable in the child.
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = ::GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION started{};
    if (!::CreateProcessW(file.c_str(), command_line.data(), nullptr, nullptr, TRUE,
                          CREATE_UNICODE_ENVIRONMENT, nullptr, nullptr, &startup, &started)) {
        return unexpected(OsError::last());
    }
    // Never waited for: both handles go at once.
    KernelHandle(started.hThread).reset();
    KernelHandle(started.hProcess).reset();
    return {};
}

}  // namespace velqa::platform::windows
