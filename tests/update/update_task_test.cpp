/*
 * Runs update_task as a coroutine on an io_context with a RecordingLines sink and a SystemStandIn,
 * then checks the lines written and the calls made on the system. XDG_DATA_HOME points at a fresh
 * temporary folder, so the three web-view folders the task cleans first are sought there. Option
 * maps hold four names; absent ones get a non-text value. The task always cleans the three folders
 * and only starts the procedure once all four values are text.
 */
#include "update/update_task.h"

#include <gtest/gtest.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>

#include <cstdlib>
#include <filesystem>

#include "update/recording_lines.h"
#include "update/system_stand_in.h"

namespace velqa::update {
namespace {

namespace fs = std::filesystem;

class UpdateTask : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp writes the chosen name into pattern, so it must be a writable array.
        char pattern[] = "/tmp/velqa-task-XXXXXX";
        m_app_data = ::mkdtemp(pattern);
        ::setenv("XDG_DATA_HOME", m_app_data.c_str(), 1);
    }
    void TearDown() override { fs::remove_all(m_app_data); }

    // Runs the task to its end; the four values given are such that no update can happen.
    std::vector<std::string> run(OptionMap options) {
        testing::RecordingLines lines;
        boost::asio::io_context context;
        // With detached, context.run() returns once the coroutine ends, so lines and m_system
        // outlive it.
        boost::asio::co_spawn(context, update_task(std::move(options), m_system, lines),
                              boost::asio::detached);
        context.run();
        return lines.lines();
    }

    // Each of the four names starts as {false, 0}, a value that is not text; given ones are
    // replaced by a JSON string.
    static OptionMap texts(std::initializer_list<std::pair<const char*, const char*>> values) {
        OptionMap options;
        for (const char* name : {"local-path", "download-path", "new-version", "launcher-pid"}) {
            options[name] = {false, 0};
        }
        for (const auto& [name, text] : values)
            options[name] = {boost::json::string(text), 1};
        return options;
    }

    fs::path m_app_data;
    testing::SystemStandIn m_system;
};

TEST_F(UpdateTask, CleansTheThreeFoldersInOrderThenEndsAtTheFirstMissingValue) {
    fs::create_directories(m_app_data / "com.kiosk.production" / "EBWebView");
    const auto lines =
        run(texts({{"local-path", "/nonexistent"}, {"download-path", "x"}, {"new-version", "2"}}));
    // Each cleaning's own lines, then its outcome line; nothing of the procedure after them.
    ASSERT_EQ(lines.size(), 4u + 3 + 4);  // a failure line takes two lines
    const std::string missing = "Failed removing AppData dir! ";
    EXPECT_EQ(lines[0], "Running remove web view directory for dir name: \"com.kiosk\"");
    EXPECT_EQ(lines[2], missing);
    EXPECT_TRUE(lines[3].starts_with(" -> ") && lines[3].ends_with("(os error 2)")) << lines[3];
    EXPECT_EQ(lines[4], "Running remove web view directory for dir name: \"com.kiosk.production\"");
    EXPECT_EQ(lines[6], "Removed AppData directory successfully!");
    EXPECT_EQ(lines[7],
              "Running remove web view directory for dir name: \"velqa.launcher.production\"");
    EXPECT_EQ(lines[9], missing);
    EXPECT_TRUE(lines[10].ends_with("(os error 2)"));
}

TEST_F(UpdateTask, EndsBeforeTheProcedureWhenAValueIsNotText) {
    struct Case {
        const char* name;
        OptionMap options;
    };
    OptionMap help_only;
    help_only["help"] = {boost::json::string("usage"), 0};
    OptionMap number;
    number = texts({{"local-path", "a"}, {"download-path", "b"}, {"new-version", "c"}});
    number["launcher-pid"] = {42, 1};
    const Case cases[] = {
        {"no values at all", texts({})},
        {"three values",
         texts({{"local-path", "a"}, {"download-path", "b"}, {"new-version", "c"}})},
        {"only help", help_only},
        {"a number", number},
    };
    for (const auto& c : cases) {
        const auto lines = run(c.options);
        // No folder exists here, so all three cleanings fail with four lines each, and the
        // procedure adds none.
        EXPECT_EQ(lines.size(), 3u * 4) << c.name;
        for (const auto& line : lines)
            EXPECT_FALSE(line.starts_with("Local Path")) << c.name;
    }
    EXPECT_TRUE(m_system.calls.empty());
}

TEST_F(UpdateTask, AnEmptyTextCountsAsPresent) {
    // Every value present (two of them empty): the procedure starts and reports them.
    const auto lines = run(texts({{"local-path", ""},
                                  {"download-path", "ftp://x/"},
                                  {"new-version", ""},
                                  {"launcher-pid", "not a pid"}}));
    ASSERT_GE(lines.size(), 16u);
    EXPECT_EQ(lines[12], "Local Path: \"\"");
    EXPECT_EQ(lines[14], "New Version: \"\"");
    // The only system call is the stop with the pid text as given, unparsed.
    EXPECT_EQ(m_system.calls, std::vector<std::string>{"stop not a pid"});
}

}  // namespace
}  // namespace velqa::update
