// ASCII-only case folding, as addresses and header names use it (never locale-dependent).
#pragma once

#include <algorithm>
#include <string>
#include <string_view>

namespace velqa::url {

inline char to_lower_ascii(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

inline std::string to_lower_ascii(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = to_lower_ascii(c);
    return out;
}

inline bool equal_ignoring_ascii_case(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char x, char y) { return to_lower_ascii(x) == to_lower_ascii(y); });
}

}  // namespace velqa::url
