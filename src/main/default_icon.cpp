#include "main/default_icon.h"

#include <array>
#include <cstdint>

namespace velqa::app {
namespace {

constexpr int size = 32;
constexpr int samples = 4;  // per pixel and axis, for smooth edges

constexpr bool in_circle(double x, double y, double cx, double cy, double r) {
    return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
}

// A flame: a round base with a tongue rising from it to a tip that leans right.
constexpr bool in_flame(double x, double y, double base_y, double radius, double tip_y) {
    if (in_circle(x, y, 16.0, base_y, radius))
        return true;
    if (y < tip_y || y > base_y)
        return false;
    const double t = (y - tip_y) / (base_y - tip_y);
    const double half_width = radius * t * (2.0 - t);
    const double center = 16.0 + 1.5 * (1.0 - t) * (1.0 - t);
    const double offset = x - center;
    return offset * offset <= half_width * half_width;
}

constexpr bool painted(double x, double y) {
    if (!in_circle(x, y, 16.0, 16.0, 15.5))
        return false;
    const bool in_outer_flame = in_flame(x, y, 20.0, 6.5, 5.0);
    const bool in_inner_tongue = in_flame(x, y, 22.0, 2.8, 15.0);
    return !in_outer_flame || in_inner_tongue;
}

constexpr std::array<std::uint8_t, size * size * 4> draw() {
    std::array<std::uint8_t, size * size * 4> pixels{};
    for (int row = 0; row < size; ++row) {
        for (int column = 0; column < size; ++column) {
            int covered = 0;
            for (int sy = 0; sy < samples; ++sy) {
                for (int sx = 0; sx < samples; ++sx) {
                    const double x = column + (sx + 0.5) / samples;
                    const double y = row + (sy + 0.5) / samples;
                    covered += painted(x, y) ? 1 : 0;
                }
            }
            const int at = (row * size + column) * 4;
            pixels[at] = 0xf5;
            pixels[at + 1] = 0x9e;
            pixels[at + 2] = 0x0b;
            pixels[at + 3] = static_cast<std::uint8_t>(covered * 255 / (samples * samples));
        }
    }
    return pixels;
}

constexpr auto icon_pixels = draw();

}  // namespace

shell::RgbaIcon default_window_icon() {
    return {std::vector<std::uint8_t>(icon_pixels.begin(), icon_pixels.end()), size, size};
}

}  // namespace velqa::app
