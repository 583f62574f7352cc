// The real program's window under a private Xvfb: the page as drawn, compared with a reference
// picture. With VELQA_UPDATE_WINDOW_REFERENCE=1 in the environment the test writes the reference
// anew (tools/make-window-reference.sh) before checking it.
#include <cstdlib>

#include "kiosk_window_test.h"
#include "waiting_card.h"

namespace velqa::testing {
namespace {

TEST_F(KioskWindow, TheWaitingCardIsDrawnLikeItsReference) {
    auto program = start_waiting_program();
    const unsigned long window = server->wait_for_window(window_title);
    ASSERT_NE(window, 0u) << program->output();
    const auto picture = drawn_page(*server, window);
    ASSERT_TRUE(picture) << "the page was not drawn, or never came to rest";
    if (std::getenv("VELQA_UPDATE_WINDOW_REFERENCE")) {
        ASSERT_TRUE(write_png(*picture, window_reference()));
    }

    expect_waiting_card(*picture, root_colour(*server));
    expect_like_reference(*picture);

    server->send_close(window);
    EXPECT_EQ(program->wait().exit_code, 0);
}

}  // namespace
}  // namespace velqa::testing
