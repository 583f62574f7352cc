/*
 * Checks of the program's waiting card on screenshots. drawn_page polls screenshots until the page
 * settles, and root_colour reads what shows through the transparent parts. expect_waiting_card
 * then compares a settled picture with fixed pixel positions, and expect_like_reference compares
 * it with the stored reference. Tests call drawn_page first and pass its picture, with
 * root_colour's result, to the two checks. All of them share the tolerance, the card colour and
 * the symbol mask, so the spinning symbol never counts as a difference.
 */
#include "waiting_card.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <utility>

namespace velqa::testing {
namespace {

// Colours of the logo's amber parts and of the text, matched by count_near within `tolerance` on
// each channel.
constexpr Rgb amber{0xf5, 0x9e, 0x0b};
constexpr Rgb text{0xb3, 0xb4, 0xb5};
// Anti-aliased edges may shift a little between machines; glyphs and drawings may not change.
constexpr int tolerance = 40;
// With the symbol masked, a 400 × 400 picture has 160000 − 576 = 159424 pixels compared, so at
// most about 478 may differ.
constexpr double allowed_differing_fraction = 0.003;

}  // namespace

std::filesystem::path window_reference() {
    return std::filesystem::path(VELQA_SOURCE_DIR) / "tests/main/reference/window.png";
}

std::optional<Picture> drawn_page(const XServer& server, unsigned long window, Rgb centre) {
    std::optional<Picture> last;
    int agreeing = 0;
    // 150 attempts 200 ms apart give the 30 seconds. agreeing counts consecutive screenshots equal
    // to the one before outside the symbol, so two agreements mean three pictures in a row.
    for (int attempt = 0; attempt < 150 && agreeing < 2; ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        std::optional<Picture> now = screenshot(server, window);
        // A picture too small, or whose centre is not yet the expected colour, resets the run of
        // agreement because the page is not drawn yet.
        if (!now || now->width < 400 || now->height < 400 || now->at(200, 200) != centre) {
            agreeing = 0;
            continue;
        }
        // Tolerance 0: any pixel that changed outside the symbol means the page is still moving.
        const bool same = last && compare(*last, *now, 0, {symbol_area}).differing == 0;
        agreeing = same ? agreeing + 1 : 0;
        last = std::move(now);
    }
    return agreeing == 2 ? last : std::nullopt;
}

Rgb root_colour(const XServer& server) {
    const auto corner = read_ppm(
        server.tool({"import", "-window", "root", "-crop", "1x1+0+0", "-depth", "8", "ppm:-"}));
    // Falls back to black when the screenshot cannot be read.
    return corner ? corner->at(0, 0) : Rgb{};
}

void expect_waiting_card(const Picture& picture, Rgb root) {
    ASSERT_EQ(picture.width, 400);
    ASSERT_EQ(picture.height, 400);
    // The corner checks below only mean something when the root colour is visibly different from
    // the card.
    ASSERT_GT(distance(root, card_colour), 8) << "the root window has the card's colour";
    // The rounded corners let the root window through.
    for (const auto& [x, y] :
         {std::pair{0, 0}, {399, 0}, {0, 399}, {399, 399}, {1, 1}, {398, 398}}) {
        EXPECT_EQ(picture.at(x, y), root) << x << "," << y;
    }
    // The card fills the rest, its edges included.
    for (const auto& [x, y] : {std::pair{200, 200},
                               {10, 200},
                               {390, 200},
                               {200, 4},
                               {200, 396},
                               {8, 8},
                               {391, 391},
                               {30, 300},
                               {370, 100}}) {
        EXPECT_EQ(picture.at(x, y), card_colour) << x << "," << y;
    }
    // The logo's disc and word, the heading and the line below the symbol.
    EXPECT_GT(picture.count_near(amber, tolerance, {40, 40, 320, 144}), 8000);
    EXPECT_GT(picture.count_near(text, tolerance, {100, 228, 200, 28}), 300);
    EXPECT_GT(picture.count_near(text, tolerance, {50, 328, 300, 28}), 400);
    // The symbol's thin bands are mostly anti-aliased: count what is not card.
    EXPECT_LT(picture.count_near(card_colour, 0, symbol_area),
              symbol_area.width * symbol_area.height - 80);
    // No amber anywhere from row 190 down, where only the heading, the symbol and the line below
    // it belong.
    EXPECT_EQ(picture.count_near(amber, tolerance, {0, 190, 400, 210}), 0);
}

void expect_like_reference(const Picture& picture) {
    const auto expected = read_png(window_reference());
    ASSERT_TRUE(expected) << "cannot read " << window_reference();
    const Difference difference = compare(picture, *expected, tolerance, {symbol_area});
    EXPECT_LE(difference.differing, difference.compared * allowed_differing_fraction)
        << difference.differing << " of " << difference.compared << " pixels differ";
    // HasFailure sees every failure of the running test so far, so the picture is also kept when
    // an earlier check in the same test failed.
    if (::testing::Test::HasFailure()) {
        const auto actual = std::filesystem::path(VELQA_BINARY_DIR) / "window-actual.png";
        if (write_png(picture, actual))
            ADD_FAILURE() << "the window as drawn: " << actual;
    }
}

}  // namespace velqa::testing
