/*
 * Matches the raw command line against the positional schema and yields either an option map or a
 * failure message that ends with a usage line. Each argument after the program path is checked for
 * UTF-8 first. Until a lone "--" appears, it is also checked for the help and version switches,
 * which return at once, and for unknown flags. Plain arguments fill the positions in schema order.
 * Every failure ends with the same closing block, built from usage_line.
 */
#include "main/command_line_match.h"

#include <filesystem>
#include <vector>

#include "main/help_text.h"
#include "text/utf8.h"

namespace velqa::app {
namespace {

enum class Switch { None, Help, Version };

Switch switch_of(std::string_view argument) {
    if (argument == "-h" || argument == "--help")
        return Switch::Help;
    if (argument == "-V" || argument == "--version")
        return Switch::Version;
    return Switch::None;
}

// The program is named by the file-name part of the first element. "/opt/app/upd" gives "upd"; an
// empty line or a path ending in a separator falls back to the product name.
std::string program_name(std::span<const std::string> command_line,
                         const shell::PackageInfo& package) {
    if (command_line.empty())
        return package.product_name;
    std::string name = std::filesystem::path(command_line.front()).filename().string();
    return name.empty() ? package.product_name : name;
}

std::string closing(const shell::CliConfig& schema, std::string_view program) {
    return "\n\nUSAGE:\n    " + usage_line(schema, program) +
           "\n\nFor more information try --help\n";
}

MatchFailure unexpected_argument(std::string_view argument, const shell::CliConfig& schema,
                                 std::string_view program) {
    std::string message = "error: Found argument '" + std::string(argument) +
                          "' which wasn't expected, or isn't valid in this context";
    // An argument that starts with a dash may be a value meant literally, so the message points to
    // the "--" separator, which makes later arguments plain.
    if (argument.starts_with('-')) {
        message += "\n\n\tIf you tried to supply `" + std::string(argument) +
                   "` as a value rather than a flag, use `-- " + std::string(argument) + "`";
    }
    return {message + closing(schema, program)};
}

MatchFailure invalid_utf8(const shell::CliConfig& schema, std::string_view program) {
    return {"error: Invalid UTF-8 was detected in one or more arguments" +
            closing(schema, program)};
}

// The result holds only the one switch entry, with 0 occurrences, and no positional entries at
// all.
Matches only(std::string name, boost::json::value value) {
    Matches matches;
    matches.args.emplace(std::move(name), update::ArgumentData{std::move(value), 0});
    return matches;
}

}  // namespace

std::string MatchFailure::text() const {
    return "failed to execute API: failed to parse CLI arguments: " + message;
}

Expected<Matches, MatchFailure> match_command_line(const shell::CliConfig& schema,
                                                   const shell::PackageInfo& package,
                                                   std::span<const std::string> command_line) {
    const std::string program = program_name(command_line, package);
    const auto positions = positional_arguments(schema);

    std::vector<std::string_view> values;
    bool switches_end = false;
    // Starts at 1 because element 0 is the program path.
    for (std::size_t at = 1; at < command_line.size(); ++at) {
        const std::string_view argument = command_line[at];
        // This check comes first, so an invalid argument fails the match even when --help follows
        // it.
        if (!text::is_valid_utf8(argument))
            return unexpected(invalid_utf8(schema, program));
        if (!switches_end) {
            if (argument == "--") {
                switches_end = true;
                continue;
            }
            switch (switch_of(argument)) {
                case Switch::Help:
                    return only("help", boost::json::string(help_text(schema, package, program)));
                case Switch::Version:
                    return only("version", nullptr);
                case Switch::None:
                    break;
            }
            // A lone "-" is one character long, so it is taken as a plain value.
            if (argument.size() > 1 && argument.front() == '-') {
                return unexpected(unexpected_argument(argument, schema, program));
            }
        }
        // Once every position is filled, one more plain argument fails the match, even after "--".
        if (values.size() == positions.size()) {
            return unexpected(unexpected_argument(argument, schema, program));
        }
        values.push_back(argument);
    }

    Matches matches;
    for (std::size_t position = 0; position < positions.size(); ++position) {
        // An unfilled position still gets an entry, with the value false and 0 occurrences; a
        // filled one holds the text and 1. For "prog a b", new-version and launcher-pid end up
        // false.
        update::ArgumentData data{false, 0};
        if (position < values.size())
            data = {boost::json::string(values[position]), 1};
        matches.args.emplace(positions[position]->name, std::move(data));
    }
    return matches;
}

}  // namespace velqa::app
