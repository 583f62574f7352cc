// Which proxy, if any, serves a request. Read once per process at the first request: first the
// environment (HTTP_PROXY or http_proxy, both ignored while REQUEST_METHOD is set, so that a
// CGI request's "Proxy:" header cannot choose our proxy; HTTPS_PROXY or https_proxy); only when
// the environment names no proxy at all, the current user's Internet settings; then NO_PROXY or
// no_proxy. A proxy address without a scheme is read as "http://" followed by it.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "http/no_proxy.h"
#include "url/url.h"

namespace velqa::http {

struct ProxyServers {
    std::optional<url::Url> http;   // for http addresses
    std::optional<url::Url> https;  // for https addresses

    friend bool operator==(const ProxyServers&, const ProxyServers&) = default;
};

struct ProxySettings {
    ProxyServers servers;
    NoProxy no_proxy;

    // The proxy for this address, or none when it is to be reached directly.
    const url::Url* proxy_for(const url::Url& address) const;
};

// The Internet settings' two values as stored; absent when missing or unreadable.
struct InternetSettings {
    std::optional<std::uint32_t> proxy_enable;
    std::optional<std::string> proxy_server;
};

using EnvironmentLookup = std::function<std::optional<std::string>(const char* name)>;

// A proxy address from a setting: a usable http or https address, or none.
std::optional<url::Url> parse_proxy_address(std::string_view value);

// The proxies that a ProxyServer value names: one address for both schemes (or, with a scheme,
// for that scheme only), or a ";"-separated list of scheme=address entries, in which one
// malformed entry empties the whole list.
ProxyServers parse_proxy_server_value(std::string_view value);

ProxySettings read_proxy_settings(const EnvironmentLookup& environment,
                                  const std::function<InternetSettings()>& internet_settings);

// The settings of this process, read from its environment and registry at the first call.
const ProxySettings& process_proxy_settings();

}  // namespace velqa::http
