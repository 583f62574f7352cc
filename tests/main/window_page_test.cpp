// The real program's window under a private Xvfb: the page as drawn, compared with a reference
// picture. With VELQA_UPDATE_WINDOW_REFERENCE=1 in the environment the test writes the reference
// anew (tools/make-window-reference.sh) before checking it.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <thread>

#include "kiosk_window_test.h"
#include "window_picture.h"

namespace velqa::testing {
namespace {

const std::string program_path = VELQA_PROGRAM;
const std::filesystem::path reference =
    std::filesystem::path(VELQA_SOURCE_DIR) / "tests/main/reference/window.png";

constexpr Rgb card{0x18, 0x19, 0x20};
constexpr Rgb amber{0xf5, 0x9e, 0x0b};
constexpr Rgb text{0xb3, 0xb4, 0xb5};
// The spinning symbol, 20 × 20, with a margin for its anti-aliased edge: never the same twice.
constexpr Rect symbol{182, 262, 24, 24};
// Anti-aliased edges may shift a little between machines; glyphs and drawings may not change.
constexpr int tolerance = 40;
constexpr double allowed_differing_fraction = 0.003;

// Screenshots until the card is drawn and three in a row agree outside the symbol; bounded.
std::optional<Picture> drawn_page(const XServer& server, unsigned long window) {
    std::optional<Picture> last;
    int agreeing = 0;
    for (int attempt = 0; attempt < 150 && agreeing < 2; ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        std::optional<Picture> now = screenshot(server, window);
        if (!now || now->at(200, 200) != card) {
            agreeing = 0;
            continue;
        }
        agreeing = last && compare(*last, *now, 0, {symbol}).differing == 0 ? agreeing + 1 : 0;
        last = std::move(now);
    }
    return agreeing == 2 ? last : std::nullopt;
}

// Where the window is transparent, the root window shows: there is no compositor under Xvfb.
Rgb root_colour(const XServer& server) {
    const auto corner = read_ppm(
        server.tool({"import", "-window", "root", "-crop", "1x1+0+0", "-depth", "8", "ppm:-"}));
    return corner ? corner->at(0, 0) : Rgb{};
}

void expect_waiting_card(const Picture& picture, Rgb root) {
    ASSERT_EQ(picture.width, 400);
    ASSERT_EQ(picture.height, 400);
    ASSERT_GT(distance(root, card), 8) << "the root window has the card's colour";
    // The rounded corners let the root window through.
    for (const auto& [x, y] : {std::pair{0, 0}, {399, 0}, {0, 399}, {399, 399}, {1, 1}, {398, 398}})
        EXPECT_EQ(picture.at(x, y), root) << x << "," << y;
    // The card fills the rest, its edges included.
    for (const auto& [x, y] : {std::pair{200, 200},
                               {10, 200},
                               {390, 200},
                               {200, 4},
                               {200, 396},
                               {8, 8},
                               {391, 391},
                               {30, 300},
                               {370, 100}})
        EXPECT_EQ(picture.at(x, y), card) << x << "," << y;
    // The logo's disc and word, the heading and the line below the symbol.
    EXPECT_GT(picture.count_near(amber, tolerance, {40, 40, 320, 144}), 8000);
    EXPECT_GT(picture.count_near(text, tolerance, {100, 228, 200, 28}), 300);
    EXPECT_GT(picture.count_near(text, tolerance, {50, 328, 300, 28}), 400);
    // The symbol's thin bands are mostly anti-aliased: count what is not card.
    EXPECT_LT(picture.count_near(card, 0, symbol), symbol.width * symbol.height - 80);
    EXPECT_EQ(picture.count_near(amber, tolerance, {0, 190, 400, 210}), 0);
}

void expect_like_reference(const Picture& picture) {
    const auto expected = read_png(reference);
    ASSERT_TRUE(expected) << "cannot read " << reference;
    const Difference difference = compare(picture, *expected, tolerance, {symbol});
    EXPECT_LE(difference.differing, difference.compared * allowed_differing_fraction)
        << difference.differing << " of " << difference.compared << " pixels differ";
    if (::testing::Test::HasFailure()) {
        const auto actual = std::filesystem::path(VELQA_BINARY_DIR) / "window-actual.png";
        if (write_png(picture, actual))
            ADD_FAILURE() << "the window as drawn: " << actual;
    }
}

class KioskPage : public KioskWindow {
  protected:
    // The program with a command line that fails the match: no update runs, the window stays.
    unsigned long start_waiting() {
        m_program = start_program(program_path, {"-x"});
        if (!m_program->wait_for_output("For more information try --help\n\n"))
            return 0;
        return server->wait_for_window(window_title);
    }

    std::unique_ptr<ChildProcess> m_program;
};

TEST_F(KioskPage, TheWaitingCardIsDrawnLikeItsReference) {
    const unsigned long window = start_waiting();
    ASSERT_NE(window, 0u) << m_program->output();
    const auto picture = drawn_page(*server, window);
    ASSERT_TRUE(picture) << "the page was not drawn, or never came to rest";
    if (std::getenv("VELQA_UPDATE_WINDOW_REFERENCE")) {
        ASSERT_TRUE(write_png(*picture, reference));
    }

    expect_waiting_card(*picture, root_colour(*server));
    expect_like_reference(*picture);

    server->send_close(window);
    EXPECT_EQ(m_program->wait().exit_code, 0);
}

}  // namespace
}  // namespace velqa::testing
