/*
 * Converts between UTF-8 and UTF-16, either as code units or as little-endian byte sequences. Both
 * decode paths share decode_units, which reads units through an accessor and, on a lone surrogate,
 * either stops (Refuse) or writes U+FFFD (Replace). The encoder splits code points above 0xFFFF
 * into surrogate pairs.
 */
#include "text/utf16.h"

#include "text/utf8.h"

namespace velqa::text {
namespace {

enum class Surrogates { Refuse, Replace };

bool is_high_surrogate(char16_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool is_low_surrogate(char16_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// `unit(i)` gives the i-th of `count` code units.
template <typename Unit>
std::optional<std::string> decode_units(std::size_t count, Unit unit, Surrogates surrogates) {
    std::string out;
    out.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const char16_t first = unit(i);
        // A pair needs a following unit, so a high surrogate that is the last unit falls to the
        // lone case.
        if (is_high_surrogate(first) && i + 1 < count && is_low_surrogate(unit(i + 1))) {
            const char16_t second = unit(++i);
            // D83D then DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            append_utf8(out, 0x10000 + ((char32_t(first) - 0xD800) << 10) + (second - 0xDC00));
        } else if (is_high_surrogate(first) || is_low_surrogate(first)) {
            if (surrogates == Surrogates::Refuse)
                return std::nullopt;
            append_utf8(out, 0xFFFD);
        } else {
            append_utf8(out, first);
        }
    }
    return out;
}

std::optional<std::string> decode(std::span<const std::byte> bytes, Surrogates surrogates) {
    // The halving drops an odd last byte, so 5 bytes give 2 units.
    return decode_units(
        bytes.size() / 2,
        [&](std::size_t i) {
            // The low byte comes first, so 0x41 0x00 is U+0041.
            return static_cast<char16_t>(std::to_integer<unsigned>(bytes[2 * i]) |
                                         (std::to_integer<unsigned>(bytes[2 * i + 1]) << 8));
        },
        surrogates);
}

std::optional<std::string> decode(std::u16string_view units, Surrogates surrogates) {
    return decode_units(
        units.size(), [&](std::size_t i) { return units[i]; }, surrogates);
}

void push_unit(std::vector<std::byte>& out, char32_t unit) {
    out.push_back(static_cast<std::byte>(unit & 0xFF));
    out.push_back(static_cast<std::byte>((unit >> 8) & 0xFF));
}

}  // namespace

std::optional<std::string> utf16le_to_utf8(std::span<const std::byte> bytes) {
    return decode(bytes, Surrogates::Refuse);
}

std::string utf16le_to_utf8_lossy(std::span<const std::byte> bytes) {
    // Under Replace, decode never returns empty, so the dereference always has a value.
    return *decode(bytes, Surrogates::Replace);
}

std::vector<std::byte> utf8_to_utf16le(std::string_view text) {
    std::vector<std::byte> out;
    out.reserve(text.size() * 2);
    while (!text.empty()) {
        const Utf8Step step = decode_utf8_step(text);
        // Each invalid step becomes U+FFFD, and the walk moves on by the step's length.
        const char32_t cp = step.valid ? step.code_point : 0xFFFD;
        if (cp >= 0x10000) {
            // 0x1F600 splits as 0xD800 + (0xF600 >> 10) = 0xD83D and 0xDC00 + (0xF600 & 0x3FF) =
            // 0xDE00.
            push_unit(out, 0xD800 + ((cp - 0x10000) >> 10));
            push_unit(out, 0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            push_unit(out, cp);
        }
        text.remove_prefix(step.length);
    }
    return out;
}

bool utf16_to_utf8(std::u16string_view units, std::string& out) {
    auto text = decode(units, Surrogates::Refuse);
    // On failure, out is left as it was.
    if (!text)
        return false;
    out = std::move(*text);
    return true;
}

std::string utf16_to_utf8_lossy(std::u16string_view units) {
    return *decode(units, Surrogates::Replace);
}

std::u16string utf8_to_utf16_lossy(std::string_view bytes) {
    const std::vector<std::byte> encoded = utf8_to_utf16le(bytes);
    // Reuses the UTF-16LE encoder and rebuilds each unit from its two bytes, low byte first.
    std::u16string units(encoded.size() / 2, u'\0');
    for (std::size_t i = 0; i < units.size(); ++i) {
        units[i] = static_cast<char16_t>(std::to_integer<unsigned>(encoded[2 * i]) |
                                         (std::to_integer<unsigned>(encoded[2 * i + 1]) << 8));
    }
    return units;
}

}  // namespace velqa::text
