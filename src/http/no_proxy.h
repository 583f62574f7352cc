// The hosts reached without a proxy, from a NO_PROXY value: a comma-separated list of host
// names, domains (each also matching its subdomains, with or without a leading "."), IP
// addresses, CIDR ranges, or "*" for every host. Blanks around the entries are ignored.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <boost/asio/ip/network_v4.hpp>
#include <boost/asio/ip/network_v6.hpp>

namespace velqa::http {

class NoProxy {
  public:
    NoProxy() = default;
    static NoProxy parse(std::string_view value);

    // `host` as a parsed address holds it: a lower-case name, a dotted IPv4 or a bracketed IPv6.
    bool matches(std::string_view host) const;

  private:
    bool m_all = false;
    std::vector<std::string> m_domains;
    std::vector<boost::asio::ip::network_v4> m_networks_v4;
    std::vector<boost::asio::ip::network_v6> m_networks_v6;
};

}  // namespace velqa::http
