// Files dropped on the window: a real drag from another program (kiosk_drag_source), driven with
// xdotool under a private Xvfb. The shell takes the drop and only tells the page.
#include <filesystem>
#include <fstream>

#include "kiosk_window_test.h"
#include "waiting_card.h"

namespace velqa::testing {
namespace {

constexpr Rgb grey{0x80, 0x80, 0x80};
constexpr Rgb green{0x00, 0xff, 0x00};

class FileDrop : public KioskWindow {
  protected:
    // Drags `file` from the drag source at the screen's top left onto the window's centre.
    // True when the drag ended with the window having asked for the file.
    bool drop_on(unsigned long window, const std::filesystem::path& file) {
        auto source = start_program(VELQA_DRAG_SOURCE, {file.string()});
        if (!source->wait_for_output("ready\n"))
            return false;
        const auto [x, y] = position(window);
        const std::string target_x = std::to_string(x + 200);
        const std::string target_y = std::to_string(y + 200);
        // Small steps first, so the toolkit sees the drag begin, then a pause over the target
        // for the drop protocol's position and status messages.
        server->tool({"xdotool",
                      "mousemove",
                      "50",
                      "50",
                      "mousedown",
                      "1",
                      "sleep",
                      "0.1",
                      "mousemove",
                      "60",
                      "60",
                      "sleep",
                      "0.1",
                      "mousemove",
                      "70",
                      "70",
                      "sleep",
                      "0.1",
                      "mousemove",
                      target_x,
                      target_y,
                      "sleep",
                      "0.3",
                      "mousemove",
                      std::to_string(x + 201),
                      std::to_string(y + 201),
                      "sleep",
                      "0.3",
                      "mouseup",
                      "1"});
        const bool ended = source->wait_for_output("drag ended\n", 10000);
        const bool handed_over = source->output().find("handed over\n") != std::string::npos;
        server->send_close(server->wait_for_window("kiosk drag source"));
        source->wait();
        return ended && handed_over;
    }

    // A page that, were it opened, would cover the card in red.
    std::filesystem::path red_page() const {
        const auto file = home / "dropped page.html";
        std::ofstream(file) << "<html><body style=\"background:#ff0000\">dropped</body></html>";
        return file;
    }
};

TEST_F(FileDrop, ADroppedFileLeavesTheCardAsItIs) {
    auto program = start_waiting_program();
    const unsigned long window = server->wait_for_window(window_title);
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(drawn_page(*server, window));

    ASSERT_TRUE(drop_on(window, red_page()));
    const auto after = drawn_page(*server, window);
    ASSERT_TRUE(after) << "the card is gone";
    expect_waiting_card(*after, root_colour(*server));
    expect_like_reference(*after);
    EXPECT_TRUE(program->running());

    server->send_close(window);
    EXPECT_EQ(program->wait().exit_code, 0);
}

TEST_F(FileDrop, TheShellTellsThePageWhichFilesWereDropped) {
    const auto file = red_page();
    auto program = start_program(VELQA_DROP_PAGE_FIXTURE, {file.string()});
    const unsigned long window = server->wait_for_window(window_title);
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(drawn_page(*server, window, grey));

    ASSERT_TRUE(drop_on(window, file));
    // Green: the event came with exactly the dropped path, and the page is still the one that
    // listened for it.
    EXPECT_TRUE(drawn_page(*server, window, green));
    EXPECT_TRUE(program->running());

    server->send_close(window);
    EXPECT_EQ(program->wait().exit_code, 0);
}

}  // namespace
}  // namespace velqa::testing
