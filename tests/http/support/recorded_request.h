// What a test server saw of one request, the body that the servers answer for package paths, and
// the check that the TLS tests of both hosts share: one GET over TLS 1.2 that offered no
// application protocol, sent the host name (SNI) and carried only Accept and Host.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace velqa::testing {

inline const std::string kPackage("PK\x03\x04 package bytes \x00\xff", 21);

struct RecordedRequest {
    std::string request_line;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string tls_version;  // empty for plain HTTP
    std::string alpn;         // the protocol the server picked; empty when none was offered
    std::string server_name;  // the name sent in the TLS handshake
    std::string outcome;      // what a "hold" request came to
};

inline void expect_one_tls12_get(const std::vector<RecordedRequest>& requests,
                                 const std::string& target, const std::string& host,
                                 std::uint16_t port) {
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].request_line, "GET " + target + " HTTP/1.1");
    EXPECT_EQ(requests[0].tls_version, "TLSv1.2");
    EXPECT_EQ(requests[0].alpn, "");
    EXPECT_EQ(requests[0].server_name, host);
    const std::vector<std::pair<std::string, std::string>> headers = {
        {"Accept", "*/*"}, {"Host", host + ":" + std::to_string(port)}};
    EXPECT_EQ(requests[0].headers, headers);
}

}  // namespace velqa::testing
