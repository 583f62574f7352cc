// The client under Wine lets the system's chain engine judge the server: a chain that leads to an
// authority in the system's root store, for the host name and for server authentication, is
// reached; every other is refused with the system's reason. (Each case runs in a process of its
// own: Wine's chain engine reads the root store once per process.)
#include "http/client.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <optional>
#include <string>

#include "support/fetch.h"
#include "test_authority.h"
#include "tls_server.h"
#include "trusted_root.h"
#include "windows_test_support.h"

namespace velqa::http {
namespace {

using testing::Leaf;
using testing::TestAuthority;
using testing::TlsServer;

// The system's reason, by its code: Wine has no message texts for these.
std::string os_error(HRESULT code) {
    return std::to_string(static_cast<int>(code));
}

class SystemTrust : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!platform::testing::running_under_wine()) {
            GTEST_SKIP() << "adding a root to the current user's store asks the user on Windows";
        }
    }
    void trust_the_authority() { m_root.emplace(m_trusted.encoded()); }

    // Fetches `path` from a server with `identity`, as `host`: the body, or the failure's text
    // after checking that the refusal came before any request.
    static Expected<std::string, std::string> fetch_from(const testing::ServerIdentity& identity,
                                                         const std::string& host = "localhost") {
        TlsServer server(identity);
        const std::string address = server.url("/files/pkg.zip", host);
        auto body = testing::fetch_body(address);
        if (!body) {
            EXPECT_EQ(body.error().rfind("error sending request for url (" + address + "): ", 0),
                      0u)
                << body.error();
            EXPECT_TRUE(server.requests().empty());
        }
        return body;
    }

    TestAuthority m_trusted{"Velqa Test Authority"};
    std::optional<testing::TrustedRoot> m_root;
};

TEST_F(SystemTrust, AServerUnderATrustedRootIsReachedOverTls12WithSni) {
    trust_the_authority();
    TlsServer server(m_trusted.identity_for_localhost());
    const auto body = testing::fetch_body(server.url("/files/pkg.zip", "localhost"));
    ASSERT_TRUE(body) << body.error();
    EXPECT_EQ(*body, testing::kPackage);
    testing::expect_one_tls12_get(server.requests(), "/files/pkg.zip", "localhost", server.port());
}

TEST_F(SystemTrust, AnIntermediateTheServerSendsCompletesTheChain) {
    trust_the_authority();
    const TestAuthority intermediate = m_trusted.intermediate("Velqa Test Intermediate");
    const auto body = fetch_from(intermediate.identity_for_localhost());
    ASSERT_TRUE(body) << body.error();
    EXPECT_EQ(*body, testing::kPackage);
}

TEST_F(SystemTrust, ChainsTheSystemDoesNotTrustForTheServerAreRefusedWithItsReason) {
    trust_the_authority();
    const TestAuthority stranger("Velqa Stranger Authority");
    // A server cannot make itself trusted by sending a root of its own.
    testing::ServerIdentity with_root = stranger.identity_for_localhost();
    with_root.chain.push_back(stranger.certificate());
    testing::ServerIdentity unsent =
        m_trusted.intermediate("Velqa Unsent Intermediate").identity_for_localhost();
    unsent.chain.clear();
    const struct {
        const char* name;
        testing::ServerIdentity identity;
        const char* host;
        HRESULT reason;
    } refusals[] = {
        {"an authority missing from the store", stranger.identity_for_localhost(), "localhost",
         CERT_E_CHAINING},
        {"a root the server sends that the store lacks", std::move(with_root), "localhost",
         CERT_E_UNTRUSTEDROOT},
        {"a name the certificate does not carry", m_trusted.identity_for_localhost(), "127.0.0.1",
         CERT_E_CN_NO_MATCH},
        {"an expired certificate", m_trusted.identity_for_localhost(Leaf::Expired), "localhost",
         CERT_E_EXPIRED},
        {"a certificate for clients only", m_trusted.identity_for_localhost(Leaf::ClientOnly),
         "localhost", CERT_E_WRONG_USAGE},
        {"an intermediate the server does not send", std::move(unsent), "localhost",
         CERT_E_CHAINING},
    };
    for (const auto& refusal : refusals) {
        SCOPED_TRACE(refusal.name);
        const auto body = fetch_from(refusal.identity, refusal.host);
        ASSERT_FALSE(body);
        EXPECT_NE(body.error().find("certificate verify failed: "), std::string::npos)
            << body.error();
        EXPECT_NE(body.error().find(os_error(refusal.reason)), std::string::npos) << body.error();
    }
}

}  // namespace
}  // namespace velqa::http
