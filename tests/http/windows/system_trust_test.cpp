// The client under Wine trusts exactly the roots of the system's store: a server whose chain
// leads to an authority added there is reached, one whose authority is not there is refused.
#include "http/client.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "support/fetch.h"
#include "test_authority.h"
#include "tls_server.h"
#include "trusted_root.h"
#include "windows_test_support.h"

namespace velqa::http {
namespace {

using testing::TestAuthority;
using testing::TlsServer;

class SystemTrust : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!platform::testing::running_under_wine()) {
            GTEST_SKIP() << "adding a root to the current user's store asks the user on Windows";
        }
        m_root.emplace(m_trusted.encoded());
    }

    TestAuthority m_trusted{"Velqa Test Authority"};
    std::optional<testing::TrustedRoot> m_root;
};

TEST_F(SystemTrust, AServerUnderATrustedRootIsReachedOverTls12WithSni) {
    TlsServer server(m_trusted.identity_for_localhost());
    const auto body = testing::fetch_body(server.url("/files/pkg.zip", "localhost"));
    ASSERT_TRUE(body) << body.error();
    EXPECT_EQ(*body, testing::kPackage);
    testing::expect_one_tls12_get(server.requests(), "/files/pkg.zip", "localhost", server.port());
}

struct Refusal {
    const char* name;
    bool trusted_authority;  // whether the server's certificate comes from the added root
    const char* host;
};

TEST_F(SystemTrust, CertificatesThatDoNotLeadToATrustedRootForTheNameAreRefused) {
    const TestAuthority stranger("Velqa Stranger Authority");
    const Refusal refusals[] = {
        {"an authority missing from the store", false, "localhost"},
        {"a name the certificate does not carry", true, "127.0.0.1"},
    };
    for (const auto& refusal : refusals) {
        SCOPED_TRACE(refusal.name);
        TlsServer server(refusal.trusted_authority ? m_trusted.identity_for_localhost()
                                                   : stranger.identity_for_localhost());
        const std::string address = server.url("/files/pkg.zip", refusal.host);
        const auto body = testing::fetch_body(address);
        ASSERT_FALSE(body);
        EXPECT_EQ(body.error().rfind("error sending request for url (" + address + "): ", 0), 0u)
            << body.error();
        EXPECT_NE(body.error().find("certificate verify failed"), std::string::npos)
            << body.error();
        EXPECT_TRUE(server.requests().empty());
    }
}

}  // namespace
}  // namespace velqa::http
