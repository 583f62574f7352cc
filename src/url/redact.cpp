#include "url/redact.h"

namespace velqa::url {

std::string redact_password(std::string_view address) {
    const std::size_t scheme_end = address.find("://");
    if (scheme_end == std::string_view::npos)
        return std::string(address);
    const std::size_t authority_begin = scheme_end + 3;
    const std::size_t authority_end = address.find_first_of("/?#", authority_begin);
    const std::string_view authority = address.substr(
        authority_begin, authority_end == std::string_view::npos ? std::string_view::npos
                                                                 : authority_end - authority_begin);
    const std::size_t at = authority.rfind('@');
    if (at == std::string_view::npos)
        return std::string(address);
    const std::size_t colon = authority.substr(0, at).find(':');
    if (colon == std::string_view::npos)
        return std::string(address);

    std::string out(address.substr(0, authority_begin + colon + 1));
    out += "****";
    out += address.substr(authority_begin + at);
    return out;
}

}  // namespace velqa::url
