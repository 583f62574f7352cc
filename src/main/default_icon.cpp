#include "main/default_icon.h"

#include <array>
#include <cstdint>

namespace velqa::app {
namespace {

constexpr unsigned size = 32;

// 32 × 32 pixels of straight RGBA, top row first, rendered from icons/source.svg.
constexpr std::array<std::uint8_t, size* size* 4> icon_pixels = {
#include "main/default_window_icon_data.inc"
};

}  // namespace

shell::RgbaIcon default_window_icon() {
    return {std::vector<std::uint8_t>(icon_pixels.begin(), icon_pixels.end()), size, size};
}

}  // namespace velqa::app
