/*
 * Runs the on-setup probe as a separate process with chosen arguments and checks its standard
 * output. The output has a "Kiosk Parameters:" line with the matches' debug form, then the task
 * starter's report when a task starts, then "setup succeeded". A failed match prints its failure
 * text instead of the parameter line, and no task report.
 */
#include "main/on_setup.h"

#include <gtest/gtest.h>

#include <set>

#include "support/child_process.h"

namespace velqa::app {
namespace {

// The probe's path comes from the build definitions.
const std::string probe = VELQA_ON_SETUP_PROBE;

TEST(OnSetup, ParameterLineThenTheTask) {
    const auto done = testing::run_program(probe, {"C:\\Velqa", "C:\\t\\p.zip", "1.2.3", "42"});
    EXPECT_EQ(done.exit_code, 0);
    EXPECT_TRUE(done.err.empty());
    ASSERT_TRUE(done.out.starts_with("Kiosk Parameters: Matches { args: {")) << done.out;
    const std::size_t line_end = done.out.find('\n');
    const std::string line = done.out.substr(0, line_end);
    EXPECT_TRUE(line.ends_with("}, subcommand: None }")) << line;
    // Each entry is searched for on its own rather than compared as one string, because entry
    // order can differ from run to run (see TheMapsOrderDiffersAcrossRuns).
    for (const char* entry :
         {R"("local-path": ArgData { value: String("C:\\Velqa"), occurrences: 1 })",
          R"("download-path": ArgData { value: String("C:\\t\\p.zip"), occurrences: 1 })",
          R"("new-version": ArgData { value: String("1.2.3"), occurrences: 1 })",
          R"("launcher-pid": ArgData { value: String("42"), occurrences: 1 })"}) {
        EXPECT_NE(line.find(entry), std::string::npos) << entry;
    }
    // Exactly the rest of the output after the first line: the task receives all four entries,
    // then setup reports success.
    EXPECT_EQ(done.out.substr(line_end + 1), "task started with 4 entries\nsetup succeeded\n");
}

TEST(OnSetup, LeftOutValuesShowAsFalse) {
    const auto done = testing::run_program(probe, {});
    // A left-out argument still reaches the debug line, shown as Bool(false) with 0 occurrences.
    EXPECT_NE(done.out.find(R"("launcher-pid": ArgData { value: Bool(false), occurrences: 0 })"),
              std::string::npos);
    EXPECT_NE(done.out.find("\ntask started with 4 entries\n"), std::string::npos);
}

// Help and version do not stop the task: it starts with the single entry the match produced. The
// help text appears escaped inside the String value.
TEST(OnSetup, HelpAndVersionStartTheTaskToo) {
    const auto help = testing::run_program(probe, {"-h"});
    EXPECT_TRUE(help.out.starts_with(
        R"(Kiosk Parameters: Matches { args: {"help": ArgData { value: String("Velqa Launcher Updater 0.1.1\nyou\nA Kiosk App\n\nUSAGE:\n)"))
        << help.out;
    EXPECT_NE(
        help.out.find(R"(Print version information\n"), occurrences: 0 }}, subcommand: None })"
                      "\ntask started with 1 entries\nsetup succeeded\n"),
        std::string::npos)
        << help.out;
    const auto version = testing::run_program(probe, {"--version"});
    EXPECT_EQ(version.out,
              "Kiosk Parameters: Matches { args: {\"version\": ArgData { value: Null, occurrences: "
              "0 }}, subcommand: None }\ntask started with 1 entries\nsetup succeeded\n");
}

TEST(OnSetup, AFailedMatchStartsNoTaskAndStillSucceeds) {
    const auto done = testing::run_program(probe, {"a", "b", "c", "d", "e"});
    // The usage line names "on_setup_probe", the probe's own file name. A failed match prints no
    // task line, yet setup still reports success.
    EXPECT_EQ(done.out,
              "Failed catching args! \n -> failed to execute API: failed to parse CLI arguments: "
              "error: Found argument 'e' which wasn't expected, or isn't valid in this context\n\n"
              "USAGE:\n    on_setup_probe [OPTIONS] [local-path] [download-path] [new-version] "
              "[launcher-pid]\n\nFor more information try --help\n\nsetup succeeded\n");
    // A lone byte that the match rejects as invalid UTF-8.
    const auto invalid = testing::run_program(probe, {"\xc3"});
    EXPECT_TRUE(invalid.out.starts_with(
        "Failed catching args! \n -> failed to execute API: failed to parse CLI arguments: error: "
        "Invalid UTF-8 was detected in one or more arguments\n\nUSAGE:"));
    EXPECT_EQ(invalid.out.find("task started"), std::string::npos);
}

TEST(OnSetup, TheMapsOrderDiffersAcrossRuns) {
    std::set<std::string> orders;
    // Up to 30 runs, stopping once two different parameter lines have been seen. A single run
    // cannot show the order changing.
    for (int run = 0; run < 30 && orders.size() < 2; ++run) {
        const auto done = testing::run_program(probe, {"a", "b", "c", "d"});
        orders.insert(done.out.substr(0, done.out.find('\n')));
    }
    EXPECT_GE(orders.size(), 2u);
}

}  // namespace
}  // namespace velqa::app
