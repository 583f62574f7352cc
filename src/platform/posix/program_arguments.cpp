/*
 * Collects the command-line arguments after the program name, one slot per argument so positions
 * match argv shifted by one, with each argument that is not valid UTF-8 left as an empty optional.
 */
#include "platform/program_arguments.h"

#include "text/utf8.h"

namespace velqa::platform {

std::vector<std::optional<std::string>> program_arguments(int argc, char** argv) {
    std::vector<std::optional<std::string>> arguments;
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i];
        if (text::is_valid_utf8(argument))
            arguments.emplace_back(std::move(argument));
        else
            arguments.emplace_back(std::nullopt);
    }
    return arguments;
}

}  // namespace velqa::platform
