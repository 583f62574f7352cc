#include "text/utf16.h"

#include "text/utf8.h"

namespace velqa::text {
namespace {

// Appends the UTF-8 form of `units`; each lone surrogate becomes U+FFFD. False when one was met.
bool append_utf8_of(std::string& out, std::u16string_view units) {
    bool valid = true;
    for (std::size_t i = 0; i < units.size(); ++i) {
        const char32_t unit = units[i];
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
            units[i + 1] <= 0xDFFF) {
            append_utf8(out, 0x10000 + ((unit - 0xD800) << 10) + (units[i + 1] - 0xDC00));
            ++i;
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            append_utf8(out, 0xFFFD);
            valid = false;
        } else {
            append_utf8(out, unit);
        }
    }
    return valid;
}

}  // namespace

bool utf16_to_utf8(std::u16string_view units, std::string& out) {
    std::string text;
    text.reserve(units.size());
    if (!append_utf8_of(text, units))
        return false;
    out = std::move(text);
    return true;
}

std::string utf16_to_utf8_lossy(std::u16string_view units) {
    std::string text;
    text.reserve(units.size());
    append_utf8_of(text, units);
    return text;
}

std::u16string utf8_to_utf16_lossy(std::string_view bytes) {
    std::u16string units;
    units.reserve(bytes.size());
    while (!bytes.empty()) {
        const Utf8Step step = decode_utf8_step(bytes);
        const char32_t cp = step.valid ? step.code_point : 0xFFFD;
        if (cp >= 0x10000) {
            units.push_back(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
            units.push_back(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
        } else {
            units.push_back(static_cast<char16_t>(cp));
        }
        bytes.remove_prefix(step.length);
    }
    return units;
}

}  // namespace velqa::text
