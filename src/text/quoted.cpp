/*
 * Produces the quoted, quoted-path and plain printed forms of texts and paths. Texts and POSIX
 * path bytes are walked one UTF-8 step at a time, and Windows path units one UTF-16 scalar or lone
 * surrogate at a time. Each decoded character goes through append_escaped, which applies the fixed
 * escapes first and then the utf8proc character tests. Parts that do not decode are escaped byte
 * by byte or unit by unit rather than replaced; only the plain form replaces them, with U+FFFD.
 */
#include "text/quoted.h"

#include <utf8proc.h>

#include <cstdio>
#include <type_traits>

#include "text/utf16.h"
#include "text/utf8.h"

namespace velqa::text {
namespace {

enum class SingleQuote { Plain, Escaped };

void append_unicode_escape(std::string& out, char32_t code_point) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "\\u{%x}", static_cast<unsigned>(code_point));
    out += buffer;
}

void append_escaped(std::string& out, char32_t cp, SingleQuote single_quote) {
    switch (cp) {
        case U'\0':
            out += "\\0";
            return;
        case U'\t':
            out += "\\t";
            return;
        case U'\n':
            out += "\\n";
            return;
        case U'\r':
            out += "\\r";
            return;
        case U'"':
            out += "\\\"";
            return;
        case U'\\':
            out += "\\\\";
            return;
        case U'\'':
            out += single_quote == SingleQuote::Escaped ? "\\'" : "'";
            return;
        default:
            break;
    }
    // A character that extends a grapheme, such as U+0301, is escaped even though it is printable.
    if (is_grapheme_extend(cp) || !is_printable(cp)) {
        append_unicode_escape(out, cp);
    } else {
        append_utf8(out, cp);
    }
}

void append_escaped_bytes(std::string& out, std::string_view bytes, SingleQuote single_quote) {
    while (!bytes.empty()) {
        const Utf8Step step = decode_utf8_step(bytes);
        if (step.valid) {
            append_escaped(out, step.code_point, single_quote);
        } else {
            // Each byte of an invalid sequence shows on its own, so the bytes FF FE give \xFF\xFE.
            for (std::size_t i = 0; i < step.length; ++i) {
                char buffer[8];
                std::snprintf(buffer, sizeof buffer, "\\x%02X",
                              static_cast<unsigned char>(bytes[i]));
                out += buffer;
            }
        }
        bytes.remove_prefix(step.length);
    }
}

bool is_surrogate(char32_t unit) {
    return unit >= 0xD800 && unit <= 0xDFFF;
}

// Walks UTF-16 code units, handing each scalar value or lone surrogate to `visit`.
template <typename Unit, typename Visit>
void for_each_utf16(std::basic_string_view<Unit> units, Visit visit) {
    for (std::size_t i = 0; i < units.size(); ++i) {
        // Casting to char16_t first keeps each unit in the range 0 to 0xFFFF, whatever the width
        // or signedness of Unit.
        const char32_t unit = static_cast<char16_t>(units[i]);
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < units.size()) {
            const char32_t next = static_cast<char16_t>(units[i + 1]);
            if (next >= 0xDC00 && next <= 0xDFFF) {
                // A high and low pair combine into one scalar: D83D followed by DE00 gives
                // 0x1F600.
                visit(0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00), false);
                ++i;
                continue;
            }
        }
        // A high surrogate at the end or not followed by a low surrogate, and any low surrogate
        // met here, is passed on as lone.
        visit(unit, is_surrogate(unit));
    }
}

}  // namespace

bool is_printable(char32_t cp) {
    if (cp == U' ')
        return true;
    // Values past the Unicode range are refused before utf8proc is asked about them.
    if (cp > 0x10FFFF)
        return false;
    switch (utf8proc_category(static_cast<utf8proc_int32_t>(cp))) {
        case UTF8PROC_CATEGORY_CC:
        case UTF8PROC_CATEGORY_CF:
        case UTF8PROC_CATEGORY_CS:
        case UTF8PROC_CATEGORY_CO:
        case UTF8PROC_CATEGORY_CN:
        case UTF8PROC_CATEGORY_ZL:
        case UTF8PROC_CATEGORY_ZP:
        case UTF8PROC_CATEGORY_ZS:
            return false;
        default:
            return true;
    }
}

bool is_grapheme_extend(char32_t cp) {
    if (cp > 0x10FFFF || is_surrogate(cp))
        return false;
    // The grapheme-break class Extend is Grapheme_Extend plus the emoji skin-tone modifiers.
    if (cp >= 0x1F3FB && cp <= 0x1F3FF)
        return false;
    return utf8proc_get_property(static_cast<utf8proc_int32_t>(cp))->boundclass ==
           UTF8PROC_BOUNDCLASS_EXTEND;
}

std::string quoted_form(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    out.push_back('"');
    append_escaped_bytes(out, text, SingleQuote::Plain);
    out.push_back('"');
    return out;
}

namespace {

// The printed forms of a native path text: UTF-16 units on Windows, bytes elsewhere. Templates,
// so that only the host's branch is compiled.
template <typename Native>
std::string quoted_path_of(const Native& native) {
    std::string out;
    out.push_back('"');
    if constexpr (!std::is_same_v<typename Native::value_type, char>) {
        for_each_utf16(std::basic_string_view<typename Native::value_type>(native),
                       [&](char32_t cp, bool lone) {
                           if (lone) {
                               append_unicode_escape(out, cp);
                           } else {
                               append_escaped(out, cp, SingleQuote::Escaped);
                           }
                       });
    } else {
        // POSIX path bytes take the same byte-wise route as quoted_form, except that the single
        // quote is escaped.
        append_escaped_bytes(out, native, SingleQuote::Escaped);
    }
    out.push_back('"');
    return out;
}

template <typename Native>
std::string plain_of(const Native& native) {
    if constexpr (!std::is_same_v<typename Native::value_type, char>) {
        // Lossy decoding puts U+FFFD in place of each lone surrogate or invalid byte sequence.
        return utf16_to_utf8_lossy(
            std::u16string_view(reinterpret_cast<const char16_t*>(native.data()), native.size()));
    } else {
        return to_utf8_lossy(native);
    }
}

}  // namespace

std::string quoted_path_form(const std::filesystem::path& path) {
    return quoted_path_of(path.native());
}

std::string plain_form(const std::filesystem::path& path) {
    return plain_of(path.native());
}

}  // namespace velqa::text
