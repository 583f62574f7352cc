// Test helpers for pictures of the window: screenshots taken with ImageMagick's `import`, PNG files
// read and written through `convert`, and a comparison that tolerates anti-aliasing.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "x_display.h"

namespace velqa::testing {

struct Rgb {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    bool operator==(const Rgb&) const = default;
};

// The largest difference of one channel.
int distance(Rgb a, Rgb b);

struct Rect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool contains(int px, int py) const {
        return px >= x && px < x + width && py >= y && py < y + height;
    }
};

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;  // rows from top to bottom

    Rgb at(int x, int y) const;
    // How many pixels of `area` lie within `tolerance` of `colour`.
    int count_near(Rgb colour, int tolerance, Rect area) const;
};

// A binary PPM (P6, 8 bits per channel); nothing when the bytes are not one.
std::optional<Picture> read_ppm(const std::string& bytes);

// The window as the X server shows it (what lies beneath shows where it is transparent).
std::optional<Picture> screenshot(const XServer& server, unsigned long window);

std::optional<Picture> read_png(const std::filesystem::path& file);
bool write_png(const Picture& picture, const std::filesystem::path& file);

struct Difference {
    int differing = 0;  // pixels with a channel off by more than the tolerance
    int compared = 0;   // pixels outside the masks
};

// Pictures of different sizes differ in every pixel.
Difference compare(const Picture& a, const Picture& b, int tolerance,
                   const std::vector<Rect>& masks);

}  // namespace velqa::testing
