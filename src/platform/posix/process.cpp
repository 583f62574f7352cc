/*
 * Starts programs detached after checking their texts and resolving the name, and ends the process
 * after flushing output.
 */
#include "platform/process.h"

#include <unistd.h>
#include <cstdio>
#include <iostream>

#include "platform/posix/detached_start.h"
#include "platform/posix/program_lookup.h"

namespace velqa::platform {

Expected<void, OsError> start_program(std::string_view program,
                                      std::span<const std::string> arguments) {
    if (auto checked = posix::check_command_texts(program, arguments); !checked)
        return checked;
    // Lookup tries this executable's own folder before PATH, so a program beside it wins over one
    // of the same name on PATH.
    auto file = posix::find_program(program, posix::own_folder(), posix::search_path());
    if (!file)
        return unexpected(file.error());
    return posix::start_detached(file->c_str(), program, arguments);
}

void exit_process(int code) {
    std::cout.flush();
    // _exit skips atexit handlers and stdio cleanup, so both the C++ and the C streams are flushed
    // by hand first.
    std::fflush(nullptr);
    ::_exit(code);
}

}  // namespace velqa::platform
