/*
 * Turns a request address into a store key in two stages. request_path strips the scheme and
 * authority, the query and fragment, one trailing slash and one leading slash, and percent-decodes
 * what is left. asset_key then rebuilds the result with a single "/" before each non-empty part.
 * The two helpers in the anonymous namespace serve only request_path.
 */
#include "assets/asset_path.h"

#include <optional>

namespace velqa::assets {
namespace {

// The path part of an address: behind "scheme://authority" when the address has them.
std::string_view path_part(std::string_view address) {
    const std::size_t scheme_end = address.find("://");
    if (scheme_end == std::string_view::npos)
        return address;
    const std::size_t path_start = address.find_first_of("/?#", scheme_end + 3);
    if (path_start == std::string_view::npos)
        return {};
    return address.substr(path_start);
}

std::optional<unsigned> hex_value(char c) {
    if (c >= '0' && c <= '9')
        return static_cast<unsigned>(c - '0');
    if (c >= 'a' && c <= 'f')
        return static_cast<unsigned>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F')
        return static_cast<unsigned>(c - 'A' + 10);
    return std::nullopt;
}

// A "%" that is not followed by two hexadecimal digits stays as it is.
std::string percent_decode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Needs two characters after the "%"; a "%4" at the end or a "%zz" is copied through one
        // character at a time.
        if (text[i] == '%' && i + 2 < text.size()) {
            const auto high = hex_value(text[i + 1]);
            const auto low = hex_value(text[i + 2]);
            if (high && low) {
                out.push_back(static_cast<char>(*high * 16 + *low));
                i += 2;
                continue;
            }
        }
        out.push_back(text[i]);
    }
    return out;
}

}  // namespace

std::string request_path(std::string_view address) {
    std::string_view path = path_part(address);
    path = path.substr(0, path.find_first_of("?#"));
    if (path.ends_with('/'))
        path.remove_suffix(1);
    std::string decoded = percent_decode(path);
    // Done after decoding, so an escaped leading slash is removed as well as a literal one, but
    // only one of them.
    if (decoded.starts_with('/'))
        decoded.erase(0, 1);
    if (decoded.empty())
        return "index.html";
    return decoded;
}

std::string asset_key(std::string_view path) {
    std::string key;
    key.reserve(path.size() + 1);
    std::size_t start = 0;
    // The <= lets the part after the last separator be taken: for a\b//c the loop appends "/a",
    // "/b" and "/c" and skips the empty part between the two slashes, while an empty path yields
    // "/".
    while (start <= path.size()) {
        std::size_t end = path.find_first_of("/\\", start);
        if (end == std::string_view::npos)
            end = path.size();
        if (end > start) {
            key.push_back('/');
            key.append(path.substr(start, end - start));
        }
        start = end + 1;
    }
    return key.empty() ? "/" : key;
}

}  // namespace velqa::assets
