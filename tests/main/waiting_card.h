// What the program's window shows while it waits: the card's colours and the places of its parts,
// a wait until a page is drawn and at rest, and the checks of a picture against the card and
// against the reference picture kept in tests/main/reference/window.png.
#pragma once

#include <filesystem>
#include <optional>

#include "window_picture.h"
#include "x_display.h"

namespace velqa::testing {

inline constexpr Rgb card_colour{0x18, 0x19, 0x20};
// The spinning symbol, 20 × 20, with a margin for its anti-aliased edge: never the same twice.
inline constexpr Rect symbol_area{182, 262, 24, 24};

std::filesystem::path window_reference();

// Screenshots until the window's centre shows `centre` and three in a row agree outside the
// symbol; nothing when that does not happen within 30 seconds.
std::optional<Picture> drawn_page(const XServer& server, unsigned long window,
                                  Rgb centre = card_colour);

// Where the window is transparent, the root window shows: there is no compositor under Xvfb.
Rgb root_colour(const XServer& server);

// The card, its rounded corners, the logo, the heading, the symbol and the line below it.
void expect_waiting_card(const Picture& picture, Rgb root);

// Like the reference but for anti-aliasing and the symbol; on a difference the picture is kept
// in the build folder as window-actual.png.
void expect_like_reference(const Picture& picture);

}  // namespace velqa::testing
