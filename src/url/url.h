// An http or https address, parsed the way web browsers parse it (the WHATWG URL Standard for
// the special schemes), optionally against a base address (a redirect's Location). Anything
// else fails with a text that says why: another scheme, no host, a malformed host or port.
// The parts are kept in their serialised, percent-encoded form.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/expected.h"

namespace velqa::url {

enum class Scheme { Http, Https };

struct Url {
    Scheme scheme = Scheme::Http;
    std::string username;                 // percent-encoded
    std::string password;                 // percent-encoded
    std::string host;                     // serialised: lower-case domain, dotted IPv4, or "[IPv6]"
    std::optional<std::uint16_t> port;    // absent when it is the scheme's default
    std::string path;                     // serialised, starting with "/"
    std::optional<std::string> query;     // without the "?"
    std::optional<std::string> fragment;  // without the "#"

    std::string_view scheme_name() const;
    std::uint16_t port_or_default() const;
    // The host for name resolution: an IPv6 address without its brackets.
    std::string host_name() const;
    // "host" or "host:port" when the port is not the scheme's default.
    std::string authority() const;
    // Path and query: what an origin server is asked for.
    std::string request_target() const;
    // The address without user name, password and fragment.
    std::string without_credentials() const;
    // The whole serialised address.
    std::string href() const;

    friend bool operator==(const Url&, const Url&) = default;
};

struct UrlError {
    std::string message;
};

inline constexpr char kSchemeNotAllowed[] = "URL scheme is not allowed";

Expected<Url, UrlError> parse_url(std::string_view input, const Url* base = nullptr);

}  // namespace velqa::url
