/*
 * Takes the arguments from the process's UTF-16 command line instead of argv, splits it with
 * split_command_line and drops element 0, the program. An argument that is not valid UTF-16
 * becomes an empty optional, so the later arguments keep their positions.
 */
#include "platform/program_arguments.h"

#include <windows.h>

#include "platform/command_line.h"
#include "platform/windows/wide.h"
#include "text/utf16.h"

namespace velqa::platform {

std::vector<std::optional<std::string>> program_arguments(int, char**) {
    const std::vector<std::u16string> elements =
        split_command_line(windows::as_utf16(::GetCommandLineW()));
    std::vector<std::optional<std::string>> arguments;
    for (std::size_t i = 1; i < elements.size(); ++i) {
        std::string text;
        if (text::utf16_to_utf8(elements[i], text))
            arguments.emplace_back(std::move(text));
        else
            arguments.emplace_back(std::nullopt);
    }
    return arguments;
}

}  // namespace velqa::platform
