// The content type the page's files are served with: a name ending in ".svg" is an SVG image;
// any other file is an HTML document when its bytes begin like one, and otherwise takes the
// type its extension names (HTML, JavaScript, CSS), or "application/octet-stream".
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace velqa::assets {

std::string_view content_type(std::string_view name, std::span<const std::uint8_t> body);

}  // namespace velqa::assets
