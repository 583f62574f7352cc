/*
 * Decodes UTF-8 one character at a time and builds strict validation and lossy conversion on that
 * single step. decode_utf8_step reads the lead byte, narrows the range allowed for the second
 * byte, then checks and folds in each continuation byte. is_valid_utf8 and to_utf8_lossy walk the
 * input by each step's length, and append_utf8 encodes a code point back into bytes.
 */
#include "text/utf8.h"

namespace velqa::text {

// The input must hold at least one byte, because byte(0) is read unchecked; both callers loop only
// while it is non-empty.
Utf8Step decode_utf8_step(std::string_view bytes) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80)
        return {lead, 1, true};

    std::size_t length = 0;
    char32_t code_point = 0;
    // The allowed range of the second byte excludes overlong forms and surrogates up front.
    unsigned char low = 0x80, high = 0xBF;
    // Leads 80 to C1 and F5 to FF match no branch: these are continuation bytes, the overlong-only
    // C0 and C1, and leads that would pass U+10FFFF.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, code_point = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, code_point = lead & 0x0F;
        // E0 followed by a byte below A0 would be overlong and ED followed by one above 9F would
        // encode a surrogate, so the second-byte range is narrowed.
        if (lead == 0xE0)
            low = 0xA0;
        if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, code_point = lead & 0x07;
        // F0 followed by a byte below 90 would be overlong and F4 followed by one above 8F would
        // pass U+10FFFF.
        if (lead == 0xF0)
            low = 0x90;
        if (lead == 0xF4)
            high = 0x8F;
    } else {
        return {0xFFFD, 1, false};
    }

    for (std::size_t i = 1; i < length; ++i) {
        // A truncated sequence is invalid with the bytes seen so far as its length, e.g. E2 82 at
        // the end of the input gives length 2.
        if (i >= bytes.size())
            return {0xFFFD, i, false};
        const unsigned char next = byte(i);
        const bool in_range = i == 1 ? (next >= low && next <= high) : is_utf8_continuation(next);
        // The failing byte is not counted, so it begins the next step: E2 41 gives an invalid step
        // of length 1, then 'A'.
        if (!in_range)
            return {0xFFFD, i, false};
        // Example E2 82 AC: start 0x02, then (0x02 << 6) | 0x02 = 0x82, then (0x82 << 6) | 0x2C =
        // 0x20AC.
        code_point = (code_point << 6) | (next & 0x3F);
    }
    return {code_point, length, true};
}

bool is_valid_utf8(std::string_view bytes) {
    while (!bytes.empty()) {
        const Utf8Step step = decode_utf8_step(bytes);
        if (!step.valid)
            return false;
        bytes.remove_prefix(step.length);
    }
    return true;
}

std::string to_utf8_lossy(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    while (!bytes.empty()) {
        const Utf8Step step = decode_utf8_step(bytes);
        if (step.valid) {
            // Valid characters are copied byte for byte rather than re-encoded.
            out.append(bytes.substr(0, step.length));
        } else {
            // Each invalid step adds one U+FFFD, however many bytes it covered.
            append_utf8(out, 0xFFFD);
        }
        bytes.remove_prefix(step.length);
    }
    return out;
}

void append_utf8(std::string& out, char32_t cp) {
    // The branch follows the code point's size: U+00E9 is below 0x800, so it gives 0xC0 | 3 = C3
    // and 0x80 | 0x29 = A9.
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

}  // namespace velqa::text
