#include "http/client.h"

#include <gtest/gtest.h>

#include "http/basic_credentials.h"
#include "support/fetch.h"
#include "support/test_server.h"

// Allocation failures are part of what is tested: the sanitizer must report them as null.
extern "C" const char* __asan_default_options() {
    return "allocator_may_return_null=1";
}

namespace velqa::http {
namespace {

using testing::fetch;
using testing::run;
using testing::TestServer;
using Headers = std::vector<std::pair<std::string, std::string>>;

class ClientTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { testing::use_test_environment(); }

    std::string host() const { return "127.0.0.1:" + std::to_string(m_server.port()); }
    Headers plain_headers() const { return {{"Accept", "*/*"}, {"Host", host()}}; }

    TestServer m_server;
};

TEST_F(ClientTest, SendsOnlyTheRequestLineAcceptAndHost) {
    const struct {
        const char* address;
        const char* request_line;
        const char* final_path;
    } cases[] = {
        {"/files/pkg.zip", "GET /files/pkg.zip HTTP/1.1", "/files/pkg.zip"},
        {"/get?file=pkg.zip", "GET /get?file=pkg.zip HTTP/1.1", "/get?file=pkg.zip"},
        {"/files/pkg.zip#part", "GET /files/pkg.zip HTTP/1.1", "/files/pkg.zip#part"},
        {"/Setup%20v2.zip", "GET /Setup%20v2.zip HTTP/1.1", "/Setup%20v2.zip"},
        {"/Setup v2.zip", "GET /Setup%20v2.zip HTTP/1.1", "/Setup%20v2.zip"},
        {"/dir/", "GET /dir/ HTTP/1.1", "/dir/"},
        {"/x/../files/./pkg.zip", "GET /files/pkg.zip HTTP/1.1", "/files/pkg.zip"},
    };
    for (const auto& c : cases) {
        const auto fetched = fetch(m_server.url(c.address));
        ASSERT_TRUE(fetched) << fetched.error();
        EXPECT_EQ(fetched->status, 200u);
        EXPECT_EQ(fetched->final_address, m_server.url(c.final_path));
        EXPECT_EQ(fetched->body, testing::kPackage);
        const auto requests = m_server.requests();
        ASSERT_FALSE(requests.empty());
        EXPECT_EQ(requests.back().request_line, c.request_line);
        EXPECT_EQ(requests.back().headers, plain_headers());
    }
    EXPECT_EQ(m_server.requests().size(), std::size(cases));
}

TEST_F(ClientTest, CredentialsInTheAddressBecomeBasicAuthorization) {
    const auto fetched = fetch(
        "http://us%20er:p%40ss@127.0.0.1:" + std::to_string(m_server.port()) + "/files/pkg.zip");
    ASSERT_TRUE(fetched) << fetched.error();
    const auto requests = m_server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].request_line, "GET /files/pkg.zip HTTP/1.1");
    Headers expected = plain_headers();
    expected.emplace_back("Authorization", "Basic " + base64_encode("us er:p@ss"));
    EXPECT_EQ(requests[0].headers, expected);
}

TEST_F(ClientTest, FollowsNineRedirectsWithReferer) {
    const auto fetched = fetch(m_server.url("/chain/9"));
    ASSERT_TRUE(fetched) << fetched.error();
    EXPECT_EQ(fetched->body, "end of chain");
    EXPECT_EQ(fetched->final_address, m_server.url("/chain/0"));
    const auto requests = m_server.requests();
    ASSERT_EQ(requests.size(), 10u);
    EXPECT_EQ(requests[0].headers, plain_headers());
    for (int i = 1; i < 10; ++i) {
        EXPECT_EQ(requests[i].request_line, "GET /chain/" + std::to_string(9 - i) + " HTTP/1.1");
        Headers expected = plain_headers();
        expected.emplace_back("Referer", m_server.url("/chain/" + std::to_string(10 - i)));
        EXPECT_EQ(requests[i].headers, expected);
    }
}

TEST_F(ClientTest, TheTenthRedirectFails) {
    const auto fetched = fetch(m_server.url("/chain/10"));
    ASSERT_FALSE(fetched);
    EXPECT_EQ(fetched.error(), "error following redirect for url (" + m_server.url("/chain/1") +
                                   "): too many redirects");
    EXPECT_EQ(m_server.requests().size(), 10u);
}

TEST_F(ClientTest, RefererHasNoCredentialsOrFragment) {
    const auto address =
        "http://user:secret@127.0.0.1:" + std::to_string(m_server.port()) + "/chain/1?x=1#frag";
    ASSERT_TRUE(fetch(address));
    const auto requests = m_server.requests();
    ASSERT_EQ(requests.size(), 2u);
    Headers expected = plain_headers();
    expected.emplace_back("Authorization", "Basic " + base64_encode("user:secret"));
    expected.emplace_back("Referer", m_server.url("/chain/1?x=1"));
    EXPECT_EQ(requests[1].headers, expected);
}

TEST_F(ClientTest, ARelativeLocationResolvesAgainstTheAddress) {
    const auto fetched = fetch(m_server.url("/relative"));
    ASSERT_TRUE(fetched) << fetched.error();
    EXPECT_EQ(fetched->final_address, m_server.url("/releases/pkg-1.2.zip"));
    EXPECT_EQ(m_server.requests().back().request_line, "GET /releases/pkg-1.2.zip HTTP/1.1");
}

TEST_F(ClientTest, ARedirectThatCannotBeFollowedIsTheAnswer) {
    const struct {
        const char* path;
        unsigned status;
        const char* body;
    } cases[] = {
        {"/no-location", 302, "redirect page"},
        {"/bad-location", 302, "not followed"},
        {"/redirect?to=ftp%3A%2F%2F127.0.0.1%2Fpkg.zip", 302, "moved"},
        {"/redirect?to=http%3A%2F%2F%5B%3A%3A1%2F&status=307", 307, "moved"},
        {"/redirect?to=%2Ffiles%2Fpkg.zip&status=300", 300, "moved"},
    };
    for (const auto& c : cases) {
        const auto fetched = fetch(m_server.url(c.path));
        ASSERT_TRUE(fetched) << c.path << ": " << fetched.error();
        EXPECT_EQ(fetched->status, c.status);
        EXPECT_EQ(fetched->body, c.body) << c.path;
        EXPECT_EQ(fetched->final_address, m_server.url(c.path));
    }
    EXPECT_EQ(m_server.requests().size(), std::size(cases));
}

TEST_F(ClientTest, EveryRedirectStatusIsFollowedAsAGet) {
    for (const char* status : {"301", "302", "303", "307", "308"}) {
        const auto fetched =
            fetch(m_server.url(std::string("/redirect?to=%2Ffiles%2Fpkg.zip&status=") + status));
        ASSERT_TRUE(fetched) << fetched.error();
        EXPECT_EQ(fetched->status, 200u) << status;
        EXPECT_EQ(m_server.requests().back().request_line, "GET /files/pkg.zip HTTP/1.1");
    }
}

TEST_F(ClientTest, ErrorPagesEmptyAndChunkedBodiesAreAnswers) {
    const struct {
        const char* path;
        unsigned status;
        const char* body;
    } cases[] = {
        {"/missing", 404, "<html><body>not found</body></html>"},
        {"/empty", 200, ""},
        {"/chunked", 200, "first second third"},
        {"/until-close", 200, nullptr},
    };
    for (const auto& c : cases) {
        const auto fetched = fetch(m_server.url(c.path));
        ASSERT_TRUE(fetched) << fetched.error();
        EXPECT_EQ(fetched->status, c.status);
        EXPECT_EQ(fetched->body.size(), c.body ? strlen(c.body) : testing::kPackage.size())
            << c.path;
        if (c.body) {
            EXPECT_EQ(fetched->body, c.body);
        }
    }
}

TEST_F(ClientTest, ABodyCutShortFails) {
    const auto fetched = fetch(m_server.url("/cut-short"));
    ASSERT_FALSE(fetched);
    EXPECT_EQ(fetched.error(), "request or response body error for url (" +
                                   m_server.url("/cut-short") + "): partial message");
}

TEST_F(ClientTest, ABodyThatCannotBeHeldFails) {
    const auto fetched = fetch(m_server.url("/huge-length"));
    ASSERT_FALSE(fetched);
    EXPECT_EQ(fetched.error(), "request or response body error for url (" +
                                   m_server.url("/huge-length") + "): Cannot allocate memory");
}

TEST_F(ClientTest, AChangeOfHostDropsAuthorization) {
    const std::string other_host = "localhost:" + std::to_string(m_server.port());
    const std::string target = "http://" + other_host + "/files/pkg.zip";
    const std::string start = "http://u:p@127.0.0.1:" + std::to_string(m_server.port()) +
                              "/redirect?to=" + "http%3A%2F%2F" + other_host + "%2Ffiles%2Fpkg.zip";
    const auto fetched = fetch(start);
    ASSERT_TRUE(fetched) << fetched.error();
    EXPECT_EQ(fetched->final_address, target);
    const auto requests = m_server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].headers[2].first, "Authorization");
    const Headers expected = {{"Accept", "*/*"},
                              {"Host", other_host},
                              {"Referer", m_server.url("/redirect?to=http%3A%2F%2F" + other_host +
                                                       "%2Ffiles%2Fpkg.zip")}};
    EXPECT_EQ(requests[1].headers, expected);
}

TEST_F(ClientTest, UnusableAddressesFailBeforeAnythingIsSent) {
    const struct {
        std::string address;
        const char* text;
    } cases[] = {
        {"ftp://127.0.0.1:" + std::to_string(m_server.port()) + "/pkg.zip",
         "builder error: URL scheme is not allowed"},
        {"file:///tmp/pkg.zip", "builder error: URL scheme is not allowed"},
        {"127.0.0.1/pkg.zip", "builder error: relative URL without a base"},
        {"http://", "builder error: empty host"},
        {"http://127.0.0.1:99999/", "builder error: invalid port number"},
    };
    for (const auto& c : cases) {
        const auto fetched = fetch(c.address);
        ASSERT_FALSE(fetched);
        EXPECT_EQ(fetched.error(), c.text);
    }
    EXPECT_TRUE(m_server.requests().empty());
}

TEST(ClientFailure, ARefusedConnectionIsASendError) {
    testing::use_test_environment();
    const std::string address =
        "http://user:pw@127.0.0.1:" + std::to_string(testing::unused_port()) + "/a";
    const auto fetched = fetch(address);
    ASSERT_FALSE(fetched);
    EXPECT_EQ(fetched.error(), "error sending request for url (http://user:****@127.0.0.1:" +
                                   address.substr(address.rfind(':') + 1) +
                                   "): Connection refused");
}

TEST(ClientFailure, AnUnknownHostIsASendError) {
    testing::use_test_environment();
    const auto fetched = fetch("http://no-such-host.invalid/pkg.zip");
    ASSERT_FALSE(fetched);
    EXPECT_EQ(fetched.error().rfind(
                  "error sending request for url (http://no-such-host.invalid/pkg.zip): ", 0),
              0u)
        << fetched.error();
}

}  // namespace
}  // namespace velqa::http
