#include "url/redact.h"

#include <optional>

namespace velqa::url {
namespace {

// Where the authority of an http or https address begins: behind the scheme's ":" and any run
// of slashes and backslashes, tabs and line breaks, all of which the address parser passes
// over there ("http:user:pw@host" and "http:\\user:pw@host" carry a password as well).
std::optional<std::size_t> authority_begin(std::string_view address) {
    std::size_t at = address.find(':');
    if (at == std::string_view::npos)
        return std::nullopt;
    ++at;
    while (at < address.size() &&
           std::string_view("/\\\t\n\r").find(address[at]) != std::string_view::npos) {
        ++at;
    }
    return at;
}

}  // namespace

std::string redact_password(std::string_view address) {
    const auto begin = authority_begin(address);
    if (!begin)
        return std::string(address);
    // The parser ends the authority of these schemes at a backslash too.
    const std::size_t end = address.find_first_of("/\\?#", *begin);
    const std::string_view authority = address.substr(
        *begin, end == std::string_view::npos ? std::string_view::npos : end - *begin);
    const std::size_t at = authority.rfind('@');
    if (at == std::string_view::npos)
        return std::string(address);
    const std::size_t colon = authority.substr(0, at).find(':');
    if (colon == std::string_view::npos)
        return std::string(address);

    std::string out(address.substr(0, *begin + colon + 1));
    out += "****";
    out += address.substr(*begin + at);
    return out;
}

}  // namespace velqa::url
