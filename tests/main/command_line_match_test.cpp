/*
 * Tests match_command_line against the application's own CLI schema. Each table case puts a fixed
 * program path before its arguments, then expects one of four results: values by schema position,
 * the help result, the version result, or a failure whose exact message expected_message rebuilds.
 * Separate tests check the full layered failure text, the complete help text, and that the usage
 * line takes its program name from the first command-line element.
 */
#include "main/command_line_match.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "main/application_config.h"
#include "main/help_text.h"

namespace velqa::app {
namespace {

// Only the last path component appears in the expected usage and help texts.
const std::string program_path = "/opt/velqa/velqa-launcher-updater";
// These are in schema order, so names[i] is the key for Values[i].
const char* const names[] = {"local-path", "download-path", "new-version", "launcher-pid"};

using Values = std::vector<std::optional<std::string>>;  // per schema position; nullopt = left out
// Help and Version are empty tags. Only the kind of outcome matters for them, and their map
// contents are checked in the loop below.
struct Help {};
struct Version {};
struct Fails {
    std::string argument;  // named in the message; empty for invalid UTF-8
    bool hint;
};
using Outcome = std::variant<Values, Help, Version, Fails>;

struct Case {
    const char* name;
    std::vector<std::string> arguments;
    Outcome outcome;
};

// Every failure message ends with this usage block, whatever the cause.
const std::string usage =
    "\n\nUSAGE:\n    velqa-launcher-updater [OPTIONS] [local-path] [download-path] [new-version] "
    "[launcher-pid]\n\nFor more information try --help\n";

// With an empty argument it gives the invalid-UTF-8 message. Otherwise it names the argument,
// adding the `--` hint when asked. For example, Fails{"-x", true} yields "...Found argument
// '-x'..." followed by "use `-- -x`" and the usage block.
std::string expected_message(const Fails& fails) {
    if (fails.argument.empty()) {
        return "error: Invalid UTF-8 was detected in one or more arguments" + usage;
    }
    std::string message = "error: Found argument '" + fails.argument +
                          "' which wasn't expected, or isn't valid in this context";
    if (fails.hint) {
        message += "\n\n\tIf you tried to supply `" + fails.argument +
                   "` as a value rather than a flag, use `-- " + fails.argument + "`";
    }
    return message + usage;
}

// The config is built once and shared by every call. The schema's first element is always
// program_path.
Expected<Matches, MatchFailure> match(const std::vector<std::string>& arguments) {
    static const auto config = application_config();
    std::vector<std::string> command_line{program_path};
    command_line.insert(command_line.end(), arguments.begin(), arguments.end());
    return match_command_line(config.cli, config.package, command_line);
}

TEST(CommandLineMatch, Table) {
    // Used by the invalid UTF-8 cases.
    const std::string bad_utf8 = "C:\\x\xff";
    // The cases show these rules. A fifth plain value fails without a hint. An argument starting
    // with a dash before `--` fails with a hint, even when it is a short or long name from the
    // schema. After `--` everything is plain. Help or version wins if it comes before a failure,
    // and the first of the two wins. A failure that comes first wins over a later -h.
    const std::vector<Case> cases = {
        {"no arguments", {}, Values{{}, {}, {}, {}}},
        {"three", {"C:\\x", "C:\\t\\p.zip", "1.2.3"}, Values{"C:\\x", "C:\\t\\p.zip", "1.2.3", {}}},
        {"four", {"a", "b", "c", "42"}, Values{"a", "b", "c", "42"}},
        {"five", {"a", "b", "c", "42", "e"}, Fails{"e", false}},
        {"-x first", {"-x", "a"}, Fails{"-x", true}},
        {"-x last", {"a", "b", "c", "-x"}, Fails{"-x", true}},
        {"-x after four", {"a", "b", "c", "d", "-x"}, Fails{"-x", true}},
        {"-v is no switch", {"-v", "1.2.3"}, Fails{"-v", true}},
        {"-l is no switch", {"-l", "C:\\x"}, Fails{"-l", true}},
        {"-d is no switch", {"-d"}, Fails{"-d", true}},
        {"-p is no switch", {"a", "-p", "42"}, Fails{"-p", true}},
        {"long name is no switch", {"--local-path", "C:\\x"}, Fails{"--local-path", true}},
        {"--help=x", {"--help=x"}, Fails{"--help=x", true}},
        {"switch cluster", {"-hV"}, Fails{"-hV", true}},
        {"lone -- then -x", {"--", "-x", "b", "c", "d"}, Values{"-x", "b", "c", "d"}},
        {"-- then -h is plain", {"--", "-h"}, Values{"-h", {}, {}, {}}},
        {"second -- is plain", {"--", "--"}, Values{"--", {}, {}, {}}},
        {"five behind --", {"--", "a", "b", "c", "d", "-e"}, Fails{"-e", true}},
        {"lone hyphen is plain", {"-"}, Values{"-", {}, {}, {}}},
        {"empty argument", {"", "b"}, Values{"", "b", {}, {}}},
        {"-h", {"-h"}, Help{}},
        {"--help", {"--help"}, Help{}},
        {"help after plain", {"a", "b", "--help"}, Help{}},
        {"help ends reading", {"-h", "-x", "a", "b", "c", "d", "e"}, Help{}},
        {"-V", {"-V"}, Version{}},
        {"--version after plain", {"a", "--version"}, Version{}},
        {"version before help", {"-V", "-h"}, Version{}},
        {"-v lower case is no version", {"-v"}, Fails{"-v", true}},
        {"five then -h", {"a", "b", "c", "d", "e", "-h"}, Fails{"e", false}},
        {"invalid UTF-8", {"a", bad_utf8}, Fails{"", false}},
        {"invalid UTF-8 behind --", {"--", bad_utf8}, Fails{"", false}},
        {"help before invalid UTF-8", {"-h", bad_utf8}, Help{}},
    };

    static const auto config = application_config();
    // The expected help value is built with the bare program name, matching what match() produces
    // from program_path.
    const std::string help = help_text(config.cli, config.package, "velqa-launcher-updater");
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        const auto result = match(test.arguments);
        if (const auto* fails = std::get_if<Fails>(&test.outcome)) {
            ASSERT_FALSE(result.has_value());
            // For failures only the message is compared. The prefixed form from text() is checked
            // in WholeFailureText.
            EXPECT_EQ(result.error().message, expected_message(*fails));
            continue;
        }
        // On an unexpected failure the message is printed, so the cause shows in the test output.
        ASSERT_TRUE(result.has_value()) << result.error().message;
        const auto& args = result->args;
        EXPECT_FALSE(result->subcommand.has_value());
        if (std::holds_alternative<Help>(test.outcome)) {
            // A help result holds only the "help" entry: its value is the full help text as a JSON
            // string, and its occurrence count is 0.
            ASSERT_EQ(args.size(), 1u);
            ASSERT_TRUE(args.contains("help"));
            EXPECT_EQ(args.find("help")->second.value, boost::json::value(help));
            EXPECT_EQ(args.find("help")->second.occurrences, 0u);
        } else if (std::holds_alternative<Version>(test.outcome)) {
            // A version result holds only the "version" entry, with a null value and 0
            // occurrences.
            ASSERT_EQ(args.size(), 1u);
            ASSERT_TRUE(args.contains("version"));
            EXPECT_TRUE(args.find("version")->second.value.is_null());
            EXPECT_EQ(args.find("version")->second.occurrences, 0u);
        } else {
            const auto& values = std::get<Values>(test.outcome);
            // All four positions are present even when arguments are left out. A given value is a
            // string with 1 occurrence; a left-out one is false with 0 occurrences.
            ASSERT_EQ(args.size(), 4u);
            for (std::size_t position = 0; position < 4; ++position) {
                const auto found = args.find(names[position]);
                ASSERT_NE(found, args.end()) << names[position];
                if (values[position]) {
                    EXPECT_EQ(found->second.value, boost::json::value(*values[position]));
                    EXPECT_EQ(found->second.occurrences, 1u);
                } else {
                    EXPECT_EQ(found->second.value, boost::json::value(false));
                    EXPECT_EQ(found->second.occurrences, 0u);
                }
            }
        }
    }
}

TEST(CommandLineMatch, WholeFailureText) {
    const auto result = match({"a", "-x"});
    ASSERT_FALSE(result.has_value());
    // text() puts two fixed layers before the message, each ending in ": ". The message then runs
    // on without change, hint included.
    EXPECT_EQ(result.error().text(),
              "failed to execute API: failed to parse CLI arguments: error: Found argument '-x' "
              "which wasn't expected, or isn't valid in this context\n"
              "\n"
              "\tIf you tried to supply `-x` as a value rather than a flag, use `-- -x`\n"
              "\n"
              "USAGE:\n"
              "    velqa-launcher-updater [OPTIONS] [local-path] [download-path] [new-version] "
              "[launcher-pid]\n"
              "\n"
              "For more information try --help\n");
}

TEST(CommandLineMatch, HelpText) {
    const auto result = match({"--help"});
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->args.find("help")->second.value.as_string(),
              "Velqa Launcher Updater 0.1.1\n"
              "you\n"
              "A Kiosk App\n"
              "\n"
              "USAGE:\n"
              "    velqa-launcher-updater [OPTIONS] [local-path] [download-path] [new-version] "
              "[launcher-pid]\n"
              "\n"
              "ARGS:\n"
              "    <local-path>\n"
              "    <download-path>\n"
              "    <new-version>\n"
              "    <launcher-pid>\n"
              "\n"
              "OPTIONS:\n"
              "    -h, --help       Print help information\n"
              "    -V, --version    Print version information\n");
}

// A different first element changes the usage line to "other-name", which shows the name is its
// last path component rather than a fixed string.
TEST(CommandLineMatch, ProgramNameComesFromTheFirstElement) {
    static const auto config = application_config();
    const std::vector<std::string> command_line{"/tmp/other-name", "-x"};
    const auto result = match_command_line(config.cli, config.package, command_line);
    ASSERT_FALSE(result.has_value());
    EXPECT_NE(result.error().message.find("\n    other-name [OPTIONS]"), std::string::npos);
}

}  // namespace
}  // namespace velqa::app
