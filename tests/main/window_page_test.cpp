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

// What scripts of the page see of the stored files' responses, inside the live web view.
TEST_F(KioskWindow, ScriptsSeeEachFilesContentTypeAndTheAllowedOrigin) {
    constexpr Rgb green{0x00, 0xff, 0x00};
    auto program = start_program(VELQA_RESPONSE_HEADERS_PAGE_FIXTURE, {});
    const unsigned long window = server->wait_for_window(window_title);
    ASSERT_NE(window, 0u);
    const auto picture = drawn_page(*server, window, green);
    EXPECT_TRUE(picture) << "red: a type or the origin is missing; blue: a request failed";

    server->send_close(window);
    EXPECT_EQ(program->wait().exit_code, 0);
}

// Started without standard output, standard error or both, as a launcher may start it: the
// display connection must not take their place, or the lines would be written into it.
TEST_F(KioskWindow, TheCardIsDrawnWithClosedStandardStreams) {
    const std::string failed_match = "Failed catching args! \n -> ";
    const std::string match_help = "For more information try --help\n\n";
    for (const ClosedStreams closed :
         {ClosedStreams::Output, ClosedStreams::Error, ClosedStreams::Both}) {
        SCOPED_TRACE(static_cast<int>(closed));
        auto program = start_program(VELQA_PROGRAM, {"-x"}, closed);
        const unsigned long window = server->wait_for_window(window_title);
        ASSERT_NE(window, 0u) << program->output();
        const auto picture = drawn_page(*server, window);
        ASSERT_TRUE(picture) << "the page was not drawn, or never came to rest";
        expect_waiting_card(*picture, root_colour(*server));
        EXPECT_TRUE(program->running());

        server->send_close(window);
        const Finished done = program->wait();
        EXPECT_EQ(done.exit_code, 0) << done.err;
        EXPECT_EQ(done.err, "");
        if (closed == ClosedStreams::Error) {
            EXPECT_TRUE(done.out.starts_with(failed_match)) << done.out;
            EXPECT_TRUE(done.out.ends_with(match_help)) << done.out;
        } else {
            EXPECT_EQ(done.out, "");
        }
    }
}

}  // namespace
}  // namespace velqa::testing
