/*
 * Starts a program by name and ends this process. start_program checks the texts, looks the name
 * up in the search folders, then starts the found file detached. exit_process flushes both
 * iostream and C stdio buffers before ExitProcess ends the process.
 */
#include "platform/process.h"

#include <windows.h>

#include <cstdio>
#include <iostream>

#include "platform/windows/detached_start.h"
#include "platform/windows/program_lookup.h"

namespace velqa::platform {

Expected<void, OsError> start_program(std::string_view program,
                                      std::span<const std::string> arguments) {
    if (auto checked = windows::check_command_texts(program, arguments); !checked)
        return checked;
    auto file = windows::find_program(program, windows::program_folders());
    if (!file)
        return unexpected(file.error());
    return windows::start_detached(*file, program, arguments);
}

void exit_process(int code) {
    std::cout.flush();
    std::fflush(nullptr);
    ::ExitProcess(static_cast<UINT>(code));
}

}  // namespace velqa::platform
