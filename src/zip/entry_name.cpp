/*
 * Decodes stored entry names to UTF-8, either by checking UTF-8 or by mapping code page 437, and
 * turns a name into a relative path confined below the extraction directory. In the code page
 * mapping, each byte is either copied as ASCII or looked up in the upper-half table. The path
 * check first refuses a NUL, a leading separator or a drive prefix. It then walks the components
 * with a stack, so a ".." can cancel only a component already kept.
 */
#include "zip/entry_name.h"

#include <array>
#include <vector>

#include "text/utf8.h"

namespace velqa::zip {

namespace {

// Code page 437, bytes 0x80 to 0xFF; the lower half is ASCII.
constexpr std::array<char16_t, 128> cp437_high = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C8
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D8
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // E8
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // F8
};

// Backslash also separates, so "a\..\..\b" is split and refused just like "a/../../b".
bool is_separator(char c) {
    return c == '/' || c == '\\';
}

bool is_ascii_letter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

}  // namespace

std::string decode_utf8_name(std::string_view raw) {
    return text::to_utf8_lossy(raw);
}

std::string decode_cp437_name(std::string_view raw) {
    std::string out;
    out.reserve(raw.size());
    for (const char c : raw) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            out.push_back(c);
        } else {
            // Each byte of 0x80 or above becomes one table code point, which may take more than
            // one UTF-8 byte, so the reserve is only a lower bound.
            text::append_utf8(out, cp437_high[byte - 0x80]);
        }
    }
    return out;
}

std::optional<std::string> enclosed_relative_path(std::string_view name) {
    if (name.find('\0') != std::string_view::npos)
        return std::nullopt;
    if (!name.empty() && is_separator(name.front()))
        return std::nullopt;
    // A letter and colon at the start is refused even with no separator after it, since "C:x"
    // still names a drive.
    if (name.size() >= 2 && is_ascii_letter(name[0]) && name[1] == ':')
        return std::nullopt;

    std::vector<std::string_view> components;
    std::size_t begin = 0;
    // The loop runs once more with begin equal to the size, so a trailing separator gives a final
    // empty component, which is skipped. Example: "a/./b/../c" keeps a, skips ".", keeps b, pops
    // it for "..", keeps c and gives "a/c". For "a/../..", the second ".." finds the stack empty
    // and fails.
    while (begin <= name.size()) {
        std::size_t end = begin;
        while (end < name.size() && !is_separator(name[end]))
            ++end;
        const std::string_view component = name.substr(begin, end - begin);
        if (component == "..") {
            if (components.empty())
                return std::nullopt;
            components.pop_back();
        } else if (!component.empty() && component != ".") {
            components.push_back(component);
        }
        // Stepping past the separator ends the loop once end reached the size, because begin then
        // exceeds it.
        begin = end + 1;
    }

    std::string path;
    for (const std::string_view component : components) {
        if (!path.empty())
            path.push_back('/');
        path.append(component);
    }
    // An empty result, as from "./" or "a/..", stands for the target directory itself.
    return path;
}

}  // namespace velqa::zip
