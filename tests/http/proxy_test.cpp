#include <gtest/gtest.h>

#include "http/basic_credentials.h"
#include "http/client.h"
#include "support/fetch.h"
#include "support/test_server.h"

namespace velqa::http {
namespace {

using testing::Environment;
using testing::fetch_body;
using testing::TestServer;
using testing::TinyProxy;
using testing::Tls;

bool has_header(const testing::RecordedRequest& request, const std::string& name) {
    for (const auto& header : request.headers) {
        if (header.first == name)
            return true;
    }
    return false;
}

class ProxyTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { testing::use_test_environment(); }

    std::string dead_proxy() const { return "127.0.0.1:" + std::to_string(testing::unused_port()); }
};

TEST_F(ProxyTest, HttpGoesToTheProxyInAbsoluteFormWithItsCredentials) {
    TestServer proxy;  // the recording server stands in for the proxy and answers itself
    const std::string address = "http://127.0.0.1:9/files/pkg.zip#frag";
    const auto body = fetch_body(address, {{"http_proxy", "http://agent:s%3Acret@127.0.0.1:" +
                                                              std::to_string(proxy.port())}});
    ASSERT_TRUE(body) << body.error();
    const auto requests = proxy.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].request_line, "GET http://127.0.0.1:9/files/pkg.zip HTTP/1.1");
    const std::vector<std::pair<std::string, std::string>> headers = {
        {"Accept", "*/*"},
        {"Host", "127.0.0.1:9"},
        {"Proxy-Authorization", "Basic " + base64_encode("agent:s:cret")}};
    EXPECT_EQ(requests[0].headers, headers);
}

TEST_F(ProxyTest, HttpThroughTinyproxy) {
    TinyProxy proxy;
    TestServer origin;
    const auto body = fetch_body(origin.url("/files/pkg.zip"),
                                 {{"HTTP_PROXY", "127.0.0.1:" + std::to_string(proxy.port())}});
    ASSERT_TRUE(body) << body.error();
    EXPECT_EQ(*body, testing::kPackage);
    const auto requests = origin.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].request_line, "GET /files/pkg.zip HTTP/1.1");
    EXPECT_TRUE(has_header(requests[0], "Via"));  // it did pass through the proxy
}

TEST_F(ProxyTest, HttpsThroughATinyproxyTunnel) {
    TinyProxy proxy;
    TestServer origin(Tls::Trusted);
    const auto body =
        fetch_body(origin.url("/files/pkg.zip", "localhost"),
                   {{"https_proxy", "http://127.0.0.1:" + std::to_string(proxy.port())}});
    ASSERT_TRUE(body) << body.error();
    const auto requests = origin.requests();
    ASSERT_EQ(requests.size(), 1u);
    // Inside the tunnel the origin sees our own request, untouched by the proxy.
    const std::vector<std::pair<std::string, std::string>> headers = {
        {"Accept", "*/*"}, {"Host", "localhost:" + std::to_string(origin.port())}};
    EXPECT_EQ(requests[0].headers, headers);
    EXPECT_EQ(requests[0].server_name, "localhost");
}

TEST_F(ProxyTest, AProxyThatCannotBeReachedIsASendError) {
    TestServer origin;
    const auto body = fetch_body(origin.url("/files/pkg.zip"), {{"HTTP_PROXY", dead_proxy()}});
    ASSERT_FALSE(body);
    EXPECT_EQ(body.error(), "error sending request for url (" + origin.url("/files/pkg.zip") +
                                "): Connection refused");
    EXPECT_TRUE(origin.requests().empty());
}

TEST_F(ProxyTest, BypassesAndIgnoredSettingsReachTheServerDirectly) {
    TestServer origin;
    const std::string dead = dead_proxy();
    const Environment cases[] = {
        {{"HTTP_PROXY", dead}, {"NO_PROXY", "example.com, 127.0.0.1"}},
        {{"http_proxy", dead}, {"no_proxy", "127.0.0.0/8"}},
        {{"http_proxy", dead}, {"NO_PROXY", "*"}},
        {{"HTTP_PROXY", dead}, {"http_proxy", dead}, {"REQUEST_METHOD", "GET"}},
        {{"HTTPS_PROXY", dead}},  // serves https only
    };
    for (const auto& environment : cases) {
        const auto body = fetch_body(origin.url("/files/pkg.zip"), environment);
        EXPECT_TRUE(body) << body.error();
    }
    EXPECT_EQ(origin.requests().size(), std::size(cases));
}

}  // namespace
}  // namespace velqa::http
