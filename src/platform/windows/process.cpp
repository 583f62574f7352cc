#include "platform/process.h"

#include <windows.h>

#include <cstdio>
#include <iostream>

#include "platform/command_line.h"
#include "platform/windows/find_handle.h"
#include "platform/windows/program_lookup.h"
#include "platform/windows/wide.h"

namespace velqa::platform {
namespace {

bool holds_nul(std::string_view text) {
    return text.find('\0') != std::string_view::npos;
}

}  // namespace

Expected<void, OsError> start_program(std::string_view program,
                                      std::span<const std::string> arguments) {
    // A NUL would cut the command line short, and a double quote in the program name would end
    // its quotes early and let the rest of the name pass as further arguments.
    if (holds_nul(program) || program.find('"') != std::string_view::npos)
        return unexpected(OsError::from_code(ERROR_INVALID_PARAMETER));
    for (const std::string& argument : arguments) {
        if (holds_nul(argument))
            return unexpected(OsError::from_code(ERROR_INVALID_PARAMETER));
    }
    auto file = windows::find_program(program, windows::program_folders());
    if (!file)
        return unexpected(file.error());

    std::wstring command_line = windows::to_wide(build_command_line(program, arguments));
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = ::GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION started{};
    if (!::CreateProcessW(file->c_str(), command_line.data(), nullptr, nullptr, TRUE,
                          CREATE_UNICODE_ENVIRONMENT, nullptr, nullptr, &startup, &started)) {
        return unexpected(OsError::last());
    }
    // Never waited for: both handles go at once.
    windows::KernelHandle(started.hThread).reset();
    windows::KernelHandle(started.hProcess).reset();
    return {};
}

void exit_process(int code) {
    std::cout.flush();
    std::fflush(nullptr);
    ::ExitProcess(static_cast<UINT>(code));
}

}  // namespace velqa::platform
