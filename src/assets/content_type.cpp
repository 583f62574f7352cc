/*
 * Picks a response type from a file's name and its first bytes. The ".svg" test comes first, so an
 * SVG whose text opens like HTML still gets the image type. The content sniff comes before the
 * extension table, so any other file that opens like HTML is served as text/html.
 */
#include "assets/content_type.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

namespace velqa::assets {
namespace {

bool begins_like_html(std::span<const std::uint8_t> body) {
    std::string_view text(reinterpret_cast<const char*>(body.data()), body.size());
    // A UTF-8 byte order mark and leading whitespace are skipped before the comparison.
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) {
        text.remove_prefix(1);
    }
    constexpr std::array<std::string_view, 2> openings{"<!doctype html", "<html"};
    return std::any_of(openings.begin(), openings.end(), [text](std::string_view opening) {
        return text.size() >= opening.size() &&
               std::equal(opening.begin(), opening.end(), text.begin(), [](char a, char b) {
                   return a == std::tolower(static_cast<unsigned char>(b));
               });
    });
}

}  // namespace

std::string_view content_type(std::string_view name, std::span<const std::uint8_t> body) {
    constexpr std::string_view svg = "image/svg+xml";
    if (name.ends_with(".svg"))
        return svg;
    if (begins_like_html(body))
        return "text/html";
    constexpr std::array<std::pair<std::string_view, std::string_view>, 5> by_extension{{
        {".html", "text/html"},
        {".htm", "text/html"},
        {".js", "text/javascript"},
        {".mjs", "text/javascript"},
        {".css", "text/css"},
    }};
    // No entry is a suffix of another, so the table's order does not change the answer.
    for (const auto& [extension, type] : by_extension) {
        if (name.ends_with(extension))
            return type;
    }
    return "application/octet-stream";
}

}  // namespace velqa::assets
