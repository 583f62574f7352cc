// The test suite base for the real window: one private Xvfb per suite, a fresh home folder per
// test (the web view's data goes there), and the programs started against that display.
#pragma once

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "support/child_process.h"
#include "x_display.h"

namespace velqa::testing {

inline const std::string window_title = "Velqa Launcher Updater";

class KioskWindow : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { server = new XServer(); }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }

    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "kiosk-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        home = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(home); }

    std::map<std::string, std::string> environment() const {
        return {{"DISPLAY", server->display()},
                {"WAYLAND_DISPLAY", ""},
                {"HOME", home.string()},
                {"XDG_DATA_HOME", (home / "data").string()}};
    }

    // The window fixture program (the real shell and page, a task starter that only reports).
    std::unique_ptr<ChildProcess> start(const std::vector<std::string>& arguments) {
        return start_program(VELQA_WINDOW_FIXTURE, arguments);
    }

    // The real program with a command line that fails the match: no update runs and the window
    // stays. Returns once the match's failure is printed.
    std::unique_ptr<ChildProcess> start_waiting_program() {
        auto program = start_program(VELQA_PROGRAM, {"-x"});
        EXPECT_TRUE(program->wait_for_output("For more information try --help\n\n"))
            << program->output();
        return program;
    }

    std::unique_ptr<ChildProcess> start_program(const std::string& program,
                                                const std::vector<std::string>& arguments,
                                                ClosedStreams closed = ClosedStreams::None) {
        return std::make_unique<ChildProcess>(
            program, arguments, ChildOptions{.environment = environment(), .closed = closed});
    }

    static std::pair<int, int> position(unsigned long window) {
        const std::string info = server->tool({"xwininfo", "-id", std::to_string(window)});
        return {xwininfo_number(info, "Absolute upper-left X"),
                xwininfo_number(info, "Absolute upper-left Y")};
    }

    static inline XServer* server = nullptr;
    std::filesystem::path home;
};

}  // namespace velqa::testing
