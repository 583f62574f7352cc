/*
 * Builds a Basic authorization value from an address's user name and password. Both are
 * percent-decoded, joined with ":", and base64-encoded with padding.
 */
#include "http/basic_credentials.h"

#include "url/percent_encoding.h"

namespace velqa::http {

std::string base64_encode(std::string_view bytes) {
    static constexpr char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Four characters for each started group of three bytes, e.g. 8 for 4 bytes.
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t left = bytes.size() - i;
        std::uint32_t group = static_cast<unsigned char>(bytes[i]) << 16;
        if (left > 1)
            group |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        if (left > 2)
            group |= static_cast<unsigned char>(bytes[i + 2]);
        out.push_back(kAlphabet[group >> 18 & 63]);
        out.push_back(kAlphabet[group >> 12 & 63]);
        // Missing bytes become "=": "ab" packs to 0x616200 and encodes as "YWI=".
        out.push_back(left > 1 ? kAlphabet[group >> 6 & 63] : '=');
        out.push_back(left > 2 ? kAlphabet[group & 63] : '=');
    }
    return out;
}

std::optional<std::string> basic_credentials(const url::Url& address) {
    // A user name with an empty password still yields a header, for "user:".
    if (address.username.empty() && address.password.empty())
        return std::nullopt;
    return "Basic " + base64_encode(url::percent_decode(address.username) + ":" +
                                    url::percent_decode(address.password));
}

}  // namespace velqa::http
