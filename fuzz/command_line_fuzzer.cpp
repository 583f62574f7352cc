// Matches arbitrary command lines (the input split at NUL bytes into arguments) against the
// program's schema and compares the outcome with a plain reading of the rules: left to right,
// the first help or version switch ends the reading, a lone "--" makes the rest plain, a text
// that is not UTF-8, a fifth plain argument or another argument that begins with a hyphen fails.
// The entries, the failure message and a one-line debug form must all agree.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "main/application_config.h"
#include "main/command_line_match.h"
#include "main/help_text.h"
#include "main/matches_debug_form.h"
#include "text/utf8.h"

namespace {

using velqa::app::Matches;

// The positional names in the order holds_values matches values to them.
const char* const kNames[] = {"local-path", "download-path", "new-version", "launcher-pid"};
// Fills the program-name slot only; it is never compared against anything.
const std::string kProgram = "/opt/velqa/velqa-launcher-updater";

struct Help {};
struct Version {};
struct Fails {
    // No argument is stored for a non-UTF-8 text because the expected message for that case names
    // none.
    std::optional<std::string> argument;  // none for a text that is not UTF-8
};
using Outcome = std::variant<std::vector<std::string>, Help, Version, Fails>;

// Models the matcher in a single left-to-right pass. For example, ["a", "--", "-x"] gives ["a",
// "-x"], and a lone "-" is plain because the hyphen check needs at least two characters.
Outcome expected_outcome(const std::vector<std::string>& arguments) {
    std::vector<std::string> plain;
    bool only_plain = false;
    for (const std::string& argument : arguments) {
        // Checked before anything else, so even text after "--" must be UTF-8.
        if (!velqa::text::is_valid_utf8(argument))
            return Fails{};
        if (!only_plain) {
            if (argument == "--") {
                only_plain = true;
                continue;
            }
            if (argument == "-h" || argument == "--help")
                return Help{};
            if (argument == "-V" || argument == "--version")
                return Version{};
            if (argument.size() > 1 && argument.front() == '-')
                return Fails{argument};
        }
        // A fifth plain argument fails and is named in the message, even when it comes after "--".
        if (plain.size() == 4)
            return Fails{argument};
        plain.push_back(argument);
    }
    return plain;
}

std::string expected_message(const Fails& fails, const std::string& usage) {
    const std::string tail = "\n\nUSAGE:\n    " + usage + "\n\nFor more information try --help\n";
    if (!fails.argument)
        return "error: Invalid UTF-8 was detected in one or more arguments" + tail;
    const std::string& argument = *fails.argument;
    std::string message = "error: Found argument '" + argument +
                          "' which wasn't expected, or isn't valid in this context";
    // Any failing argument that starts with a hyphen gets the hint, including a fifth plain "-".
    if (argument.starts_with('-')) {
        message += "\n\n\tIf you tried to supply `" + argument +
                   "` as a value rather than a flag, use `-- " + argument + "`";
    }
    return message + tail;
}

// Help and version must be the only entry and carry zero occurrences.
bool holds_only(const Matches& matches, const char* name, const boost::json::value& value) {
    const auto entry = matches.args.find(name);
    return matches.args.size() == 1 && entry != matches.args.end() &&
           entry->second.value == value && entry->second.occurrences == 0;
}

// All four names must be present. A given value is a string with one occurrence; a missing one is
// false with zero.
bool holds_values(const Matches& matches, const std::vector<std::string>& values) {
    if (matches.args.size() != 4)
        return false;
    for (std::size_t position = 0; position < 4; ++position) {
        const auto entry = matches.args.find(kNames[position]);
        if (entry == matches.args.end())
            return false;
        const bool given = position < values.size();
        const boost::json::value expected =
            given ? boost::json::value(boost::json::string(values[position]))
                  : boost::json::value(false);
        if (entry->second.value != expected || entry->second.occurrences != (given ? 1u : 0u))
            return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Built once per process, not once per input.
    static const auto config = velqa::app::application_config();
    static const std::string help =
        velqa::app::help_text(config.cli, config.package, "velqa-launcher-updater");
    static const std::string usage = velqa::app::usage_line(config.cli, "velqa-launcher-updater");

    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> arguments;
    // Empty input gives no arguments. Otherwise there are as many arguments as NULs plus one:
    // "a\0" gives "a" and "", because start reaches size and the loop runs once more.
    for (std::size_t start = 0; size > 0 && start <= input.size();) {
        const std::size_t end = std::min(input.find('\0', start), input.size());
        arguments.emplace_back(input.substr(start, end - start));
        start = end + 1;
    }
    std::vector<std::string> command_line{kProgram};
    command_line.insert(command_line.end(), arguments.begin(), arguments.end());

    const auto matches = velqa::app::match_command_line(config.cli, config.package, command_line);
    const Outcome expected = expected_outcome(arguments);
    // When failure is expected, the matcher must fail with exactly the expected message.
    if (const auto* fails = std::get_if<Fails>(&expected)) {
        if (matches || matches.error().message != expected_message(*fails, usage))
            __builtin_trap();
        return 0;
    }
    // The schema takes no subcommand, so none may appear in the matches.
    if (!matches || matches->subcommand)
        __builtin_trap();
    const bool agrees = std::holds_alternative<Help>(expected)
                            ? holds_only(*matches, "help", boost::json::string(help))
                        : std::holds_alternative<Version>(expected)
                            ? holds_only(*matches, "version", nullptr)
                            : holds_values(*matches, std::get<0>(expected));
    // The debug form must fit on one line.
    if (!agrees || velqa::app::debug_form(*matches).find('\n') != std::string::npos)
        __builtin_trap();
    return 0;
}
