/*
 * Translates between the tool's text and registry value bytes. parse_data checks that the text is
 * UTF-8. It then makes, by type, NUL-terminated UTF-16LE strings, a NUL-separated list, a
 * four-byte little-endian number or raw bytes from hex. display_data goes the other way for
 * printing, and type names map both ways through one table indexed by type number.
 */
#include "platform/posix/tools/reg_data.h"

#include <array>
#include <charconv>

#include "platform/registry.h"
#include "text/utf16.h"
#include "text/utf8.h"

namespace velqa::platform::reg_tool {

namespace {

// Indexed by type number; type_name and writable_type both rely on this order.
constexpr std::array<std::string_view, 12> kTypeNames = {
    "REG_NONE",
    "REG_SZ",
    "REG_EXPAND_SZ",
    "REG_BINARY",
    "REG_DWORD",
    "REG_DWORD_BIG_ENDIAN",
    "REG_LINK",
    "REG_MULTI_SZ",
    "REG_RESOURCE_LIST",
    "REG_FULL_RESOURCE_DESCRIPTOR",
    "REG_RESOURCE_REQUIREMENTS_LIST",
    "REG_QWORD",
};

char upper_ascii(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

int hex_value(char c) {
    c = upper_ascii(c);
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

void append_unit(std::vector<std::byte>& out, std::uint16_t unit) {
    out.push_back(static_cast<std::byte>(unit & 0xFF));
    out.push_back(static_cast<std::byte>(unit >> 8));
}

Expected<std::vector<std::byte>, std::string> parse_dword(std::string_view text) {
    // "0x" alone stays in base 10, where from_chars reads the "0" and then fails the end check
    // below.
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
        base = 16;
    }
    std::uint32_t number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number, base);
    // from_chars rejects a sign, a number above 32 bits and any text left after the digits: "0x1A"
    // gives 26, "4294967296" fails.
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        return unexpected(std::string(
            "REG_DWORD data must be a number from 0 to 4294967295, in decimal or with 0x in "
            "hexadecimal"));
    }
    std::vector<std::byte> out;
    // Stored lowest byte first: 26 becomes 1A 00 00 00.
    for (int shift = 0; shift < 32; shift += 8) {
        out.push_back(static_cast<std::byte>((number >> shift) & 0xFF));
    }
    return out;
}

Expected<std::vector<std::byte>, std::string> parse_binary(std::string_view text) {
    std::vector<std::byte> out;
    // Two digits per byte in either case: "0fA0" gives 0F A0. An odd count leaves the last digit
    // without a partner and fails, and empty text gives empty data.
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const int high = hex_value(text[i]);
        const int low = i + 1 < text.size() ? hex_value(text[i + 1]) : -1;
        if (high < 0 || low < 0) {
            return unexpected(
                std::string("REG_BINARY data must be pairs of hexadecimal digits, such as 00FF"));
        }
        out.push_back(static_cast<std::byte>(high * 16 + low));
    }
    return out;
}

// The command line's "\0" separates the strings of a list.
std::vector<std::byte> multi_string(std::string_view text) {
    std::vector<std::byte> out;
    while (!text.empty()) {
        // "a\0b" gives a NUL b NUL, then the list's closing NUL. A trailing "\0" simply ends the
        // loop, and empty text gives the closing NUL alone.
        const std::size_t end = text.find("\\0");
        const auto part = utf16le(text.substr(0, end));
        out.insert(out.end(), part.begin(), part.end());
        append_unit(out, 0);
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 2);
    }
    append_unit(out, 0);
    return out;
}

std::string hex_bytes(std::span<const std::byte> data) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const std::byte byte : data) {
        out += kHex[std::to_integer<unsigned>(byte) >> 4];
        out += kHex[std::to_integer<unsigned>(byte) & 0xF];
    }
    return out;
}

std::string hex_number(std::span<const std::byte> data) {
    std::uint64_t number = 0;
    // Reads the bytes as little-endian: 1A 00 00 00 gives 26, printed as 0x1a because to_chars
    // writes lower-case digits.
    for (std::size_t i = data.size(); i-- > 0;)
        number = number << 8 | std::to_integer<unsigned>(data[i]);
    // Room for "0x" and the sixteen digits of the largest eight-byte value.
    char buffer[24] = "0x";
    const auto result = std::to_chars(buffer + 2, buffer + sizeof buffer, number, 16);
    return std::string(buffer, result.ptr);
}

}  // namespace

std::optional<std::uint32_t> writable_type(std::string_view name) {
    // Only these five types can be written. The given name is upper-cased before the comparison,
    // so "reg_sz" matches.
    for (const std::uint32_t type : {kRegSz, kRegExpandSz, kRegMultiSz, kRegDword, kRegBinary}) {
        const std::string_view known = kTypeNames[type];
        if (known.size() != name.size())
            continue;
        bool same = true;
        for (std::size_t i = 0; i < name.size(); ++i)
            same = same && upper_ascii(name[i]) == known[i];
        if (same)
            return type;
    }
    return std::nullopt;
}

std::string type_name(std::uint32_t type) {
    if (type < kTypeNames.size())
        return std::string(kTypeNames[type]);
    // Types beyond the table print by number, such as REG_TYPE_12.
    return "REG_TYPE_" + std::to_string(type);
}

Expected<std::vector<std::byte>, std::string> parse_data(std::uint32_t type,
                                                         std::string_view text) {
    // Every type checks UTF-8 first, so even number or hex text with stray bytes fails with this
    // message.
    if (!text::is_valid_utf8(text))
        return unexpected(std::string("the data is not UTF-8 text"));
    switch (type) {
        case kRegSz:
        case kRegExpandSz: {
            auto out = utf16le(text);
            append_unit(out, 0);
            return out;
        }
        case kRegMultiSz:
            return multi_string(text);
        case kRegDword:
            return parse_dword(text);
        case kRegBinary:
            return parse_binary(text);
        default:
            return unexpected("the tool cannot write values of type " + type_name(type));
    }
}

std::string display_data(std::uint32_t type, std::span<const std::byte> data) {
    if (type == kRegSz || type == kRegExpandSz || type == kRegMultiSz) {
        std::string text = utf8_from_utf16le(data);
        // Strips the terminating NULs, then shows each inner NUL as \0, the form multi_string
        // reads: a NUL b NUL NUL prints as a\0b.
        while (!text.empty() && text.back() == '\0')
            text.pop_back();
        std::string out;
        for (const char c : text)
            c == '\0' ? out += "\\0" : out += c;
        return out;
    }
    // A number is shown as such only at its exact size; any other length falls back to hex bytes.
    if ((type == kRegDword && data.size() == 4) || (type == kRegQword && data.size() == 8)) {
        return hex_number(data);
    }
    return hex_bytes(data);
}

std::vector<std::byte> utf16le(std::string_view utf8) {
    return text::utf8_to_utf16le(utf8);
}

std::string utf8_from_utf16le(std::span<const std::byte> data) {
    return text::utf16le_to_utf8_lossy(data);
}

}  // namespace velqa::platform::reg_tool
