// The help text and usage line composed from the schema and the package information.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "shell/application_config.h"

namespace velqa::app {

// The schema's arguments that have a position, in position order.
std::vector<const shell::CliArgument*> positional_arguments(const shell::CliConfig& schema);

// "<program> [OPTIONS] [local-path] ...".
std::string usage_line(const shell::CliConfig& schema, std::string_view program);

// Name and version, author, description, usage, the arguments and the two switches.
std::string help_text(const shell::CliConfig& schema, const shell::PackageInfo& package,
                      std::string_view program);

}  // namespace velqa::app
