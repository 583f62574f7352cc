// The command line matched against the schema: positional arguments only, in schema order; the
// help (-h, --help) and version (-V, --version) switches end the reading; a lone "--" makes every
// later argument plain. A surplus plain argument, any other argument that begins with a hyphen
// and more characters, or one that is not valid UTF-8 fails the match. Prints nothing.
#pragma once

#include <optional>
#include <span>
#include <string>

#include "base/expected.h"
#include "shell/application_config.h"
#include "update/option_map.h"

namespace velqa::app {

// The schema defines no sub-commands, so a result never holds one.
struct SubcommandMatches {
    std::string name;
};

struct Matches {
    update::OptionMap args;
    std::optional<SubcommandMatches> subcommand;
};

struct MatchFailure {
    std::string message;  // the parser's message, ending in a line break

    // "failed to execute API: failed to parse CLI arguments: " and the message.
    std::string text() const;
};

// `command_line` as handed to the program; its first element (the program's path) names the
// program in the usage line and is not matched.
Expected<Matches, MatchFailure> match_command_line(const shell::CliConfig& schema,
                                                   const shell::PackageInfo& package,
                                                   std::span<const std::string> command_line);

}  // namespace velqa::app
