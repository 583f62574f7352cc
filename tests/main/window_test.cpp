// The real window of the program under a private Xvfb, checked from outside with the X tools.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <unistd.h>

#include "kiosk_window_test.h"
#include "waiting_card.h"

namespace velqa::testing {
namespace {

const std::string fixture = VELQA_WINDOW_FIXTURE;
const std::string& title = window_title;

TEST_F(KioskWindow, OpensAsConfiguredAndClosesWithZero) {
    auto program = start({"a", "b", "c", "d"});
    ASSERT_TRUE(program->wait_for_output("task started with 4 entries\n")) << program->output();
    const unsigned long window = server->wait_for_window(title);
    ASSERT_NE(window, 0u);
    const std::string id = std::to_string(window);

    const std::string info = server->tool({"xwininfo", "-id", id});
    EXPECT_EQ(xwininfo_number(info, "Width"), 400);
    EXPECT_EQ(xwininfo_number(info, "Height"), 400);
    EXPECT_EQ(xwininfo_number(info, "Absolute upper-left X"), (1280 - 400) / 2);
    EXPECT_EQ(xwininfo_number(info, "Absolute upper-left Y"), (1024 - 400) / 2);
    EXPECT_EQ(xwininfo_number(info, "Depth"), 32) << "no RGBA visual: " << info;
    EXPECT_NE(info.find("Map State: IsViewable"), std::string::npos);

    const std::string properties = server->tool({"xprop", "-id", id});
    EXPECT_NE(properties.find("_MOTIF_WM_HINTS(_MOTIF_WM_HINTS) = 0x2, 0x0, 0x0, 0x0, 0x0"),
              std::string::npos)
        << properties;
    EXPECT_NE(properties.find("_NET_WM_NAME(UTF8_STRING) = \"Velqa Launcher Updater\""),
              std::string::npos);
    EXPECT_NE(properties.find("Icon (32 x 32):"), std::string::npos);
    EXPECT_NE(properties.find("program specified minimum size: 400 by 400"), std::string::npos);
    EXPECT_NE(properties.find("program specified maximum size: 400 by 400"), std::string::npos);
    EXPECT_EQ(properties.find("_NET_WM_STATE_SKIP_TASKBAR"), std::string::npos);
    EXPECT_TRUE(
        std::filesystem::is_directory(home / "data" / "velqa.launcher.updater" / "EBWebView"));

    server->send_close(window);
    const Finished done = program->wait();
    EXPECT_EQ(done.exit_code, 0) << done.err;
    EXPECT_TRUE(done.out.starts_with("Kiosk Parameters: Matches { args: {")) << done.out;
}

// The 32×32 icon as _NET_WM_ICON's cardinals: width, height, then ARGB pixels row by row.
std::vector<unsigned long> expected_icon_cardinals() {
    std::ifstream in(std::filesystem::path(VELQA_SOURCE_DIR) / "icons/32x32.rgba",
                     std::ios::binary);
    std::vector<unsigned long> cardinals = {32, 32};
    unsigned char rgba[4];
    while (in.read(reinterpret_cast<char*>(rgba), 4)) {
        cardinals.push_back(static_cast<unsigned long>(rgba[3]) << 24 |
                            static_cast<unsigned long>(rgba[0]) << 16 |
                            static_cast<unsigned long>(rgba[1]) << 8 | rgba[2]);
    }
    return cardinals;
}

// "_NET_WM_ICON = 32, 32, 0, ..." as numbers.
std::vector<unsigned long> icon_cardinals(const std::string& xprop_output) {
    std::vector<unsigned long> cardinals;
    const std::size_t equals = xprop_output.find(" = ");
    if (equals == std::string::npos)
        return cardinals;
    std::istringstream in(xprop_output.substr(equals + 3));
    unsigned long value = 0;
    while (in >> value) {
        cardinals.push_back(value);
        in.ignore(1, ',');
    }
    return cardinals;
}

TEST_F(KioskWindow, TheIconListHoldsTheDefaultIcon) {
    auto program = start({});
    ASSERT_TRUE(program->wait_for_output("task started"));
    const unsigned long window = server->wait_for_window(title);
    ASSERT_NE(window, 0u);

    const auto expected = expected_icon_cardinals();
    ASSERT_EQ(expected.size(), 2u + 32 * 32);
    // Read as plain cardinals rather than xprop's drawing of the icon.
    const auto found =
        icon_cardinals(server->tool({"xprop", "-id", std::to_string(window), "-notype", "-f",
                                     "_NET_WM_ICON", "32c", "_NET_WM_ICON"}));
    EXPECT_EQ(found, expected);

    server->send_close(window);
    EXPECT_EQ(program->wait().exit_code, 0);
}

TEST_F(KioskWindow, ACloseDuringTheReplacementIsHeldBack) {
    const std::filesystem::path flag = home / "stretch-may-end";
    auto program = start({"hold-replacement", flag.string()});
    ASSERT_TRUE(program->wait_for_output("stretch begins\n")) << program->output();
    const unsigned long window = server->wait_for_window(title);
    ASSERT_NE(window, 0u);

    server->send_close(window);
    // Give a close that was not held back ample time to end the process.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    EXPECT_TRUE(program->running());
    EXPECT_EQ(program->output().find("stretch ends"), std::string::npos);

    std::ofstream(flag).put('x');
    const Finished done = program->wait();
    EXPECT_EQ(done.exit_code, 0) << done.err;
    EXPECT_TRUE(done.out.ends_with("stretch begins\nstretch ends\n")) << done.out;
}

TEST_F(KioskWindow, AFailedMatchKeepsTheWindowAndStartsNoTask) {
    auto program = start({"-x"});
    ASSERT_TRUE(program->wait_for_output("For more information try --help\n\n"))
        << program->output();
    const unsigned long window = server->wait_for_window(title);
    ASSERT_NE(window, 0u);
    EXPECT_TRUE(program->running());

    server->send_close(window);
    const Finished done = program->wait();
    EXPECT_EQ(done.exit_code, 0);
    EXPECT_TRUE(
        done.out.starts_with("Failed catching args! \n -> failed to execute API: failed "
                             "to parse CLI arguments: error: Found argument '-x'"))
        << done.out;
    EXPECT_EQ(done.out.find("task started"), std::string::npos);
}

TEST_F(KioskWindow, TheDragRegionMovesTheWindowAndADoubleClickDoesNotMaximise) {
    auto program = start({});
    ASSERT_TRUE(program->wait_for_output("task started"));
    const unsigned long window = server->wait_for_window(title);
    ASSERT_NE(window, 0u);
    const auto [x, y] = position(window);

    // A strip of the content column beside the texts; tried again until the page has loaded.
    const std::string press_x = std::to_string(x + 20);
    const std::string press_y = std::to_string(y + 380);
    bool moved = false;
    for (int attempt = 0; attempt < 40 && !moved; ++attempt) {
        server->tool({"xdotool", "mousemove", press_x,
                      press_y,   "mousedown", "1",
                      "sleep",   "0.1",       "mousemove_relative",
                      "--",      "20",        "-10",
                      "sleep",   "0.1",       "mousemove_relative",
                      "--",      "40",        "-30",
                      "sleep",   "0.1",       "mouseup",
                      "1"});
        moved = position(window) != std::make_pair(x, y);
        if (!moved)
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    ASSERT_TRUE(moved);
    const auto [moved_x, moved_y] = position(window);
    EXPECT_EQ(moved_x - x, 60);
    EXPECT_EQ(moved_y - y, -40);

    const auto here = position(window);
    server->tool({"xdotool", "mousemove", std::to_string(here.first + 20),
                  std::to_string(here.second + 380), "click", "--repeat", "2", "--delay", "80",
                  "1"});
    server->tool({"xdotool", "sleep", "0.5"});
    const std::string info = server->tool({"xwininfo", "-id", std::to_string(window)});
    EXPECT_EQ(xwininfo_number(info, "Width"), 400);
    EXPECT_EQ(xwininfo_number(info, "Height"), 400);

    server->send_close(window);
    EXPECT_EQ(program->wait().exit_code, 0);
}

// With a panel's strip of 100 pixels at the top, the window stands at the centre of the whole
// screen: where it is created, and after the page's own centre request.
TEST_F(KioskWindow, TheWindowIsCentredOnTheScreenNotOnTheWorkArea) {
    server->reserve_top_strip(100);
    struct Unreserve {
        ~Unreserve() { server->reserve_top_strip(0); }
    } unreserve;
    const std::pair<int, int> centre{(1280 - 400) / 2, (1024 - 400) / 2};

    // A page that makes no request of the shell: the window is where it was created.
    auto created = start_program(VELQA_DROP_PAGE_FIXTURE, {"/nothing"});
    unsigned long window = server->wait_for_window(title);
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(drawn_page(*server, window, {0x80, 0x80, 0x80}));
    EXPECT_EQ(position(window), centre);
    server->send_close(window);
    EXPECT_EQ(created->wait().exit_code, 0);

    // The program's page asks for the centre once it is set up, before it is drawn.
    auto program = start_waiting_program();
    window = server->wait_for_window(title);
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(drawn_page(*server, window));
    EXPECT_EQ(position(window), centre);
    server->send_close(window);
    EXPECT_EQ(program->wait().exit_code, 0);
}

TEST_F(KioskWindow, WithoutADisplayTheShellFailsWith101) {
    auto environment_without_display = environment();
    environment_without_display["DISPLAY"] = "";
    const Finished done =
        run_program(fixture, {"a", "b", "c", "d"}, {.environment = environment_without_display});
    EXPECT_EQ(done.exit_code, 101);
    EXPECT_EQ(done.err,
              "error while running kiosk application: EventLoop(\"cannot open display\")\n");
    EXPECT_EQ(done.out, "");
}

// A thread limit that leaves the process one thread beside its main one, which the web view's
// libraries take while they are loaded: the runtime cannot be made, and the shell fails before
// anything is started or printed.
TEST_F(KioskWindow, ARuntimeThatCannotBeMadeFailsWith101) {
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to drop to another user, whom the limit binds";
    // A copy the other user can run wherever the build folder lies.
    std::filesystem::permissions(home, std::filesystem::perms(0755));
    const auto program = home / "velqa-launcher-updater";
    std::filesystem::copy_file(VELQA_PROGRAM, program);
    // A user namespace of its own counts only this process's threads against the limit.
    const Finished done =
        velqa::testing::run_unprivileged("unshare",
                                         {"--user", "--map-root-user", "--", "prlimit", "--nproc=2",
                                          "--", program.string(), "a", "b", "c", "d"},
                                         {.environment = environment()});
    EXPECT_EQ(done.exit_code, 101);
    EXPECT_EQ(done.err,
              "error while running kiosk application: Runtime(\"cannot start the runtime's worker "
              "threads: Resource temporarily unavailable (os error 11)\")\n");
    EXPECT_EQ(done.out, "");
    EXPECT_EQ(server->tool({"xdotool", "search", "--name", "^" + title + "$"}), "");
    EXPECT_FALSE(std::filesystem::exists(home / "data"));
}

TEST_F(KioskWindow, AWebViewDataFolderThatCannotBeMadeFailsWith101) {
    std::ofstream(home / "data").put('x');  // a file where the folder's parent should be
    const Finished done = run_program(fixture, {}, {.environment = environment()});
    EXPECT_EQ(done.exit_code, 101);
    const std::string folder = (home / "data" / "velqa.launcher.updater" / "EBWebView").string();
    EXPECT_EQ(done.err, "error while running kiosk application: DataFolder(\"cannot create " +
                            folder + ": Not a directory (os error 20)\")\n");
    EXPECT_EQ(done.out, "");
}

TEST_F(KioskWindow, NoLocalApplicationDataFolderFailsWith101) {
    auto without_folders = environment();
    without_folders["HOME"] = "";
    without_folders["XDG_DATA_HOME"] = "relative/data";
    const Finished done = run_program(fixture, {}, {.environment = without_folders});
    EXPECT_EQ(done.exit_code, 101);
    EXPECT_EQ(done.err,
              "error while running kiosk application: DataFolder(\"no local application-data "
              "folder\")\n");
    EXPECT_EQ(done.out, "");
}

}  // namespace
}  // namespace velqa::testing
