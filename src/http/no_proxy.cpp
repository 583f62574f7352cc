/*
 * Parses a comma-separated no-proxy list into a wildcard flag, IPv4 and IPv6 networks and domain
 * suffixes, then answers whether a host bypasses the proxy. Entries are trimmed of spaces and
 * tabs, and a bracketed entry loses its brackets.
 */
#include "http/no_proxy.h"

#include <boost/asio/ip/address.hpp>

#include "url/ascii.h"

namespace velqa::http {
namespace {

namespace ip = boost::asio::ip;

std::string_view trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

std::string_view without_brackets(std::string_view text) {
    if (text.size() >= 2 && text.front() == '[' && text.back() == ']') {
        return text.substr(1, text.size() - 2);
    }
    return text;
}

}  // namespace

NoProxy NoProxy::parse(std::string_view value) {
    NoProxy list;
    while (!value.empty()) {
        const std::size_t comma = value.find(',');
        const std::string_view entry = trim(value.substr(0, comma));
        // Without a further comma the rest is the last entry, and the loop ends after it.
        value = comma == std::string_view::npos ? std::string_view() : value.substr(comma + 1);
        if (entry.empty())
            continue;
        // A single '*' anywhere in the list makes every host match.
        if (entry == "*") {
            list.m_all = true;
            continue;
        }
        const std::string text(without_brackets(entry));
        boost::system::error_code error;
        const std::size_t slash = text.find('/');
        if (slash != std::string::npos) {
            const auto network4 = ip::make_network_v4(text, error);
            if (!error) {
                list.m_networks_v4.push_back(network4.canonical());
                continue;
            }
            const auto network6 = ip::make_network_v6(text, error);
            if (!error)
                list.m_networks_v6.push_back(network6.canonical());
            continue;
        }
        // A plain address becomes a /32 or /128 network.
        const auto address = ip::make_address(text, error);
        if (!error && address.is_v4()) {
            list.m_networks_v4.emplace_back(address.to_v4(), 32);
        } else if (!error) {
            list.m_networks_v6.emplace_back(address.to_v6(), 128);
        } else {
            std::string domain = url::to_lower_ascii(text);
            // A leading dot is removed, so ".example.org" and "example.org" are the same entry.
            if (domain.front() == '.')
                domain.erase(0, 1);
            if (!domain.empty())
                list.m_domains.push_back(std::move(domain));
        }
    }
    return list;
}

bool NoProxy::matches(std::string_view host) const {
    if (m_all)
        return true;
    boost::system::error_code error;
    // A bracketed IPv6 host is unwrapped before parsing.
    const auto address = ip::make_address(std::string(without_brackets(host)), error);
    if (!error) {
        if (address.is_v4()) {
            for (const auto& network : m_networks_v4) {
                if (ip::network_v4(address.to_v4(), 32).is_subnet_of(network) ||
                    network.address() == address.to_v4()) {
                    return true;
                }
            }
        } else {
            for (const auto& network : m_networks_v6) {
                if (ip::network_v6(address.to_v6(), 128).is_subnet_of(network) ||
                    network.address() == address.to_v6()) {
                    return true;
                }
            }
        }
        // An IP host is never compared with the domain entries.
        return false;
    }
    for (const auto& domain : m_domains) {
        if (host == domain)
            return true;
        // The suffix must start at a label boundary: "a.example.org" matches "example.org", but
        // "badexample.org" does not.
        if (host.size() > domain.size() && host.ends_with(domain) &&
            host[host.size() - domain.size() - 1] == '.') {
            return true;
        }
    }
    return false;
}

}  // namespace velqa::http
