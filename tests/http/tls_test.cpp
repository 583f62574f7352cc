/*
 * Fetches over HTTPS from the recording test server and checks what the client sends and what it
 * refuses. A trusted certificate gets TLS 1.2 with SNI and no ALPN, and a body that ends with the
 * connection is taken as whole. An untrusted certificate or a mismatched name fails before any
 * request. Redirect tests check when a Referer is sent. The suite sets up the test environment
 * once, and each test starts its own server processes.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "http/client.h"
#include "support/fetch.h"
#include "support/test_server.h"

namespace velqa::http {
namespace {

using testing::fetch_body;

using testing::TestServer;
using testing::Tls;

class TlsTest : public ::testing::Test {
  protected:
    // Runs once for the suite, before any server starts, so each fetch trusts the test authority
    // and sees no proxy.
    static void SetUpTestSuite() { testing::use_test_environment(); }
};

TEST_F(TlsTest, TrustedServerOverTls12WithSniAndNoAlpn) {
    TestServer server(Tls::Trusted);
    const auto body = fetch_body(server.url("/files/pkg.zip", "localhost"));
    ASSERT_TRUE(body) << body.error();
    EXPECT_EQ(*body, testing::kPackage);
    testing::expect_one_tls12_get(server.requests(), "/files/pkg.zip", "localhost", server.port());
}

TEST_F(TlsTest, ABodyUpToTheEndOfTheConnectionIsWhole) {
    TestServer server(Tls::Trusted);
    const auto body = fetch_body(server.url("/until-close", "localhost"));
    ASSERT_TRUE(body) << body.error();
    EXPECT_EQ(*body, testing::kPackage);
}

TEST_F(TlsTest, UntrustedCertificateFails) {
    TestServer server(Tls::Untrusted);
    const auto body = fetch_body(server.url("/files/pkg.zip", "localhost"));
    ASSERT_FALSE(body);
    // rfind with position 0 checks that the error text starts with this prefix.
    EXPECT_EQ(body.error().rfind("error sending request for url (" +
                                     server.url("/files/pkg.zip", "localhost") + "): ",
                                 0),
              0u);
    EXPECT_NE(body.error().find("certificate verify failed"), std::string::npos) << body.error();
    // An empty log shows the handshake failed before any request reached the server.
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(TlsTest, ACertificateForAnotherNameFails) {
    TestServer server(Tls::Trusted);
    // The trusted certificate still fails when the server is reached by address, because the name
    // does not match.
    const auto body = fetch_body(server.url("/files/pkg.zip", "127.0.0.1"));
    ASSERT_FALSE(body);
    EXPECT_NE(body.error().find("certificate verify failed"), std::string::npos) << body.error();
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(TlsTest, NoRefererFromHttpsToHttp) {
    TestServer secure(Tls::Trusted);
    TestServer plain;
    const std::string target = plain.url("/files/pkg.zip");
    const auto body =
        fetch_body(secure.url("/redirect?to=" + std::string("http%3A%2F%2F127.0.0.1%3A") +
                                  std::to_string(plain.port()) + "%2Ffiles%2Fpkg.zip",
                              "localhost"));
    ASSERT_TRUE(body) << body.error();
    const auto requests = plain.requests();
    ASSERT_EQ(requests.size(), 1u);
    const std::vector<std::pair<std::string, std::string>> headers = {
        {"Accept", "*/*"}, {"Host", "127.0.0.1:" + std::to_string(plain.port())}};
    // Exactly Accept and Host, so no Referer was carried from the HTTPS page to HTTP.
    EXPECT_EQ(requests[0].headers, headers);
}

TEST_F(TlsTest, RefererFromHttpToHttps) {
    TestServer secure(Tls::Trusted);
    TestServer plain;
    const std::string start = plain.url("/redirect?to=https%3A%2F%2Flocalhost%3A" +
                                        std::to_string(secure.port()) + "%2Ffiles%2Fpkg.zip");
    ASSERT_TRUE(fetch_body(start));
    const auto requests = secure.requests();
    ASSERT_EQ(requests.size(), 1u);
    ASSERT_EQ(requests[0].headers.size(), 3u);
    // The third header is the Referer and carries the whole starting URL, query included.
    EXPECT_EQ(requests[0].headers[2], std::make_pair(std::string("Referer"), start));
}

}  // namespace
}  // namespace velqa::http
