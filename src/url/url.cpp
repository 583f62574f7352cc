/*
 * Read-only accessors that rebuild the serialised text from the stored parts: authority adds a
 * port only when one is stored, href joins scheme, user information, authority, request target and
 * fragment, and without_credentials leaves out user information and fragment.
 */
#include "url/url.h"

namespace velqa::url {

std::string_view Url::scheme_name() const {
    return scheme == Scheme::Https ? "https" : "http";
}

std::uint16_t Url::port_or_default() const {
    if (port)
        return *port;
    return scheme == Scheme::Https ? 443 : 80;
}

std::string Url::host_name() const {
    // A bracketed IPv6 host such as "[::1]" yields "::1"; the size check keeps a lone "[" as it
    // is.
    if (host.size() >= 2 && host.front() == '[')
        return host.substr(1, host.size() - 2);
    return host;
}

std::string Url::authority() const {
    return port ? host + ":" + std::to_string(*port) : host;
}

std::string Url::request_target() const {
    return query ? path + "?" + *query : path;
}

std::string Url::without_credentials() const {
    return std::string(scheme_name()) + "://" + authority() + request_target();
}

std::string Url::href() const {
    std::string out(scheme_name());
    out += "://";
    if (!username.empty() || !password.empty()) {
        out += username;
        if (!password.empty())
            out += ":" + password;
        out += '@';
    }
    out += authority();
    out += request_target();
    if (fragment)
        out += "#" + *fragment;
    return out;
}

}  // namespace velqa::url
