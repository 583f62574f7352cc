#include "url/percent_encoding.h"

namespace velqa::url {
namespace {

constexpr bool is_c0_control_or_outside_ascii(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte > 0x7E;
}

constexpr bool in_fragment_set(char c) {
    return is_c0_control_or_outside_ascii(c) || c == ' ' || c == '"' || c == '<' || c == '>' ||
           c == '`';
}

// The special schemes' query set: the single quote is encoded too.
constexpr bool in_query_set(char c) {
    return is_c0_control_or_outside_ascii(c) || c == ' ' || c == '"' || c == '#' || c == '<' ||
           c == '>' || c == '\'';
}

constexpr bool in_path_set(char c) {
    return (in_query_set(c) && c != '\'') || c == '?' || c == '`' || c == '{' || c == '}';
}

constexpr bool in_userinfo_set(char c) {
    return in_path_set(c) || c == '/' || c == ':' || c == ';' || c == '=' || c == '@' ||
           (c >= '[' && c <= '^') || c == '|';
}

int hex_value(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

}  // namespace

// Boost.URL's encoder cannot serve here: it always escapes "%", which browsers leave alone.
std::string percent_encode(std::string_view text, EncodeSet set) {
    // Any value other than Fragment, Query or Path selects the userinfo set.
    bool (*const in_set)(char) = set == EncodeSet::Fragment ? in_fragment_set
                                 : set == EncodeSet::Query  ? in_query_set
                                 : set == EncodeSet::Path   ? in_path_set
                                                            : in_userinfo_set;
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        if (!in_set(c)) {
            out.push_back(c);
            continue;
        }
        const auto byte = static_cast<unsigned char>(c);
        // Each byte is written as % and two upper-case hex digits: a space becomes "%20", and the
        // two UTF-8 bytes of "é" become "%C3%A9". A literal % is in no set, so it passes through.
        out += {'%', kHex[byte >> 4], kHex[byte & 15]};
    }
    return out;
}

std::string percent_decode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A % not followed by two hex digits is copied as it stands, so "%4G" and a trailing "%4"
        // stay unchanged; the decoded bytes are not checked further.
        if (text[i] == '%' && i + 2 < text.size() && hex_value(text[i + 1]) >= 0 &&
            hex_value(text[i + 2]) >= 0) {
            out.push_back(static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2])));
            i += 2;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

}  // namespace velqa::url
