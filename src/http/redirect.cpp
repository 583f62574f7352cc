/*
 * Decides whether an answer is followed as a redirect and rewrites the headers for the next
 * request. redirect_target parses Location against the current address. headers_for_redirect takes
 * the header list by value and returns the edited copy.
 */
#include "http/redirect.h"

#include <algorithm>
#include <array>

#include "text/utf8.h"
#include "url/ascii.h"

namespace velqa::http {
namespace {

// Names are compared ignoring ASCII case, and every match is removed, duplicates included.
void remove_header(HeaderList& headers, std::string_view name) {
    std::erase_if(headers, [&](const auto& header) {
        return url::equal_ignoring_ascii_case(header.first, name);
    });
}

}  // namespace

std::optional<url::Url> redirect_target(unsigned status, std::optional<std::string_view> location,
                                        const url::Url& current) {
    if (status != 301 && status != 302 && status != 303 && status != 307 && status != 308) {
        return std::nullopt;
    }
    if (!location || !text::is_valid_utf8(*location))
        return std::nullopt;
    auto target = url::parse_url(*location, &current);
    if (!target)
        return std::nullopt;
    return std::move(*target);
}

HeaderList headers_for_redirect(HeaderList headers, const url::Url& from, const url::Url& to) {
    // Any Referer the caller set is dropped first, so at most one Referer goes out.
    remove_header(headers, "Referer");
    if (!(from.scheme == url::Scheme::Https && to.scheme == url::Scheme::Http)) {
        headers.emplace_back("Referer", from.without_credentials());
    }
    // Only the host and the port from port_or_default are compared. A scheme change that keeps
    // both of them keeps the credentials.
    if (from.host != to.host || from.port_or_default() != to.port_or_default()) {
        static constexpr std::array<std::string_view, 5> kCredentialHeaders = {
            "Authorization", "Cookie", "Cookie2", "Proxy-Authorization", "WWW-Authenticate"};
        for (const auto name : kCredentialHeaders)
            remove_header(headers, name);
    }
    return headers;
}

}  // namespace velqa::http
