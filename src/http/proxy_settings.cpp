/*
 * Works out which proxy serves each request. read_proxy_settings takes the environment and the
 * stored Internet settings as functions, so it can be run against values other than the process's
 * own. It fills the two scheme slots from the environment, falls back to the stored ProxyServer
 * value only when both are still empty, and then adds the NO_PROXY list. proxy_for answers per
 * address from the result, and process_proxy_settings keeps one copy for the whole process.
 */
#include "http/proxy_settings.h"

#include <cstdlib>

#include "http/internet_settings.h"

namespace velqa::http {
namespace {

// Fills only the schemes that are still empty, so a proxy already found is never replaced by one
// from `more`.
void add_servers(ProxyServers& servers, const ProxyServers& more) {
    if (!servers.http)
        servers.http = more.http;
    if (!servers.https)
        servers.https = more.https;
}

std::optional<url::Url> first_usable(const EnvironmentLookup& environment, const char* name,
                                     const char* fallback) {
    if (auto value = environment(name)) {
        if (auto address = parse_proxy_address(*value))
            return address;
    }
    if (auto value = environment(fallback))
        return parse_proxy_address(*value);
    return std::nullopt;
}

// Every entry must hold exactly one '=' with text on both sides, or the whole list becomes empty.
// "http=a;https" gives no proxy at all. Entries for other schemes are skipped. An entry whose
// address does not parse leaves its scheme open for a later entry.
ProxyServers parse_proxy_list(std::string_view value) {
    ProxyServers servers;
    for (;;) {
        const std::size_t semicolon = value.find(';');
        const std::string_view entry = value.substr(0, semicolon);
        const std::size_t equals = entry.find('=');
        if (equals == std::string_view::npos || equals == 0 || equals + 1 == entry.size() ||
            entry.find('=', equals + 1) != std::string_view::npos) {
            return {};
        }
        const std::string_view scheme = entry.substr(0, equals);
        const auto address = parse_proxy_address(entry.substr(equals + 1));
        if (scheme == "http" && !servers.http)
            servers.http = address;
        if (scheme == "https" && !servers.https)
            servers.https = address;
        if (semicolon == std::string_view::npos)
            return servers;
        // A trailing ';' leaves an empty final entry, so "http=a;" also empties the list.
        value.remove_prefix(semicolon + 1);
    }
}

}  // namespace

const url::Url* ProxySettings::proxy_for(const url::Url& address) const {
    // Every scheme other than Https takes the http proxy.
    const auto& server = address.scheme == url::Scheme::Https ? servers.https : servers.http;
    if (!server || no_proxy.matches(address.host))
        return nullptr;
    // The pointer refers into these settings and stays valid only as long as they do.
    return &*server;
}

std::optional<url::Url> parse_proxy_address(std::string_view value) {
    if (value.empty())
        return std::nullopt;
    const std::string text = value.find("://") == std::string_view::npos
                                 ? "http://" + std::string(value)
                                 : std::string(value);
    auto address = url::parse_url(text);
    if (!address)
        return std::nullopt;
    return std::move(*address);
}

ProxyServers parse_proxy_server_value(std::string_view value) {
    // A single '=' anywhere selects the list form.
    if (value.find('=') != std::string_view::npos)
        return parse_proxy_list(value);
    ProxyServers servers;
    const bool has_scheme = value.find("://") != std::string_view::npos;
    auto address = parse_proxy_address(value);
    if (!address)
        return servers;
    if (!has_scheme || address->scheme == url::Scheme::Http)
        servers.http = address;
    if (!has_scheme || address->scheme == url::Scheme::Https)
        servers.https = address;
    return servers;
}

ProxySettings read_proxy_settings(const EnvironmentLookup& environment,
                                  const std::function<InternetSettings()>& internet_settings) {
    ProxySettings settings;
    if (!environment("REQUEST_METHOD")) {
        settings.servers.http = first_usable(environment, "HTTP_PROXY", "http_proxy");
    }
    settings.servers.https = first_usable(environment, "HTTPS_PROXY", "https_proxy");

    // With only HTTPS_PROXY set, the stored ProxyServer is ignored and http addresses are reached
    // directly.
    if (!settings.servers.http && !settings.servers.https) {
        const InternetSettings stored = internet_settings();
        // A missing ProxyEnable counts as disabled.
        if (stored.proxy_enable.value_or(0) != 0 && stored.proxy_server) {
            add_servers(settings.servers, parse_proxy_server_value(*stored.proxy_server));
        }
    }

    auto no_proxy = environment("NO_PROXY");
    // Only presence is checked, so an empty NO_PROXY still hides no_proxy.
    if (!no_proxy)
        no_proxy = environment("no_proxy");
    if (no_proxy)
        settings.no_proxy = NoProxy::parse(*no_proxy);
    return settings;
}

const ProxySettings& process_proxy_settings() {
    // The local static is built once, at the first call; later changes to the environment are not
    // seen.
    static const ProxySettings settings = read_proxy_settings(
        [](const char* name) -> std::optional<std::string> {
            const char* value = std::getenv(name);
            if (!value)
                return std::nullopt;
            return std::string(value);
        },
        read_internet_settings);
    return settings;
}

}  // namespace velqa::http
