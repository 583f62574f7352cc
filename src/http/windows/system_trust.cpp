#include "http/system_trust.h"

#include <openssl/crypto.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

#include <cstdint>
#include <memory>
#include <vector>

#include <boost/asio/ssl/context.hpp>

#include "platform/os_error.h"
#include "platform/windows/find_handle.h"
#include "platform/windows/wide.h"

namespace velqa::http {
namespace {

using platform::windows::CertificateChain;
using platform::windows::CertificateContext;
using platform::windows::CertificateStore;

// Revocation is not checked, as for the code signature: fetching lists or responses would add a
// wait that nothing bounds to every handshake. What the system distrusts outright (its
// Disallowed store) the chain engine refuses all the same.
constexpr DWORD kChainFlags = 0;

// Where the system's refusal is kept on the TLS layer, for the handshake's error text.
int refusal_index() {
    static const int index = SSL_get_ex_new_index(0, nullptr, nullptr, nullptr, nullptr);
    return index;
}

// Adds a certificate to `store`, handing back the added copy when `added` is given; zero, or the
// error that kept it out.
DWORD add_certificate(HCERTSTORE store, X509* certificate, const CERT_CONTEXT** added = nullptr) {
    const int size = i2d_X509(certificate, nullptr);
    std::vector<unsigned char> der(size > 0 ? static_cast<std::size_t>(size) : 0);
    unsigned char* out = der.data();
    if (size <= 0 || i2d_X509(certificate, &out) != size)
        return static_cast<DWORD>(CRYPT_E_ASN1_ERROR);
    if (!::CertAddEncodedCertificateToStore(store, X509_ASN_ENCODING, der.data(),
                                            static_cast<DWORD>(der.size()), CERT_STORE_ADD_ALWAYS,
                                            added)) {
        return ::GetLastError();
    }
    return ERROR_SUCCESS;
}

// The name the TLS layer was set to check: the host name, or else the IP address.
std::wstring peer_name(X509_STORE_CTX* context) {
    X509_VERIFY_PARAM* parameters = X509_STORE_CTX_get0_param(context);
    if (const char* host = X509_VERIFY_PARAM_get0_host(parameters, 0))
        return platform::windows::to_wide(host);
    const std::unique_ptr<char, void (*)(char*)> address(X509_VERIFY_PARAM_get1_ip_asc(parameters),
                                                         [](char* text) { OPENSSL_free(text); });
    return address ? platform::windows::to_wide(address.get()) : std::wstring();
}

// The reason for a flaw the chain engine found in the chain it built, most telling first. The
// SSL policy reports these on Windows, but not every implementation does (Wine passes a chain
// that ends before any root), so the chain's own status is looked at as well.
DWORD chain_flaw(const CERT_CHAIN_CONTEXT& chain) {
    // Reported by old systems only, and no flaw of the chain's trust.
    const DWORD flaws = chain.TrustStatus.dwErrorStatus & ~CERT_TRUST_IS_NOT_TIME_NESTED;
    if (flaws == CERT_TRUST_NO_ERROR)
        return ERROR_SUCCESS;
    const struct {
        DWORD status;
        HRESULT reason;
    } reasons[] = {
        {CERT_TRUST_IS_EXPLICIT_DISTRUST, TRUST_E_EXPLICIT_DISTRUST},
        {CERT_TRUST_IS_REVOKED, CRYPT_E_REVOKED},
        {CERT_TRUST_IS_NOT_SIGNATURE_VALID, TRUST_E_CERT_SIGNATURE},
        {CERT_TRUST_IS_PARTIAL_CHAIN, CERT_E_CHAINING},
        {CERT_TRUST_IS_UNTRUSTED_ROOT, CERT_E_UNTRUSTEDROOT},
        {CERT_TRUST_IS_NOT_TIME_VALID, CERT_E_EXPIRED},
        {CERT_TRUST_IS_NOT_VALID_FOR_USAGE, CERT_E_WRONG_USAGE},
    };
    for (const auto& [status, reason] : reasons) {
        if (flaws & status)
            return static_cast<DWORD>(reason);
    }
    return static_cast<DWORD>(TRUST_E_FAIL);
}

// The system's verdict on the chain the server sent, for the name it was reached by: zero when
// it is trusted, else the Windows error that refuses it.
DWORD judge_chain(X509_STORE_CTX* context) {
    const std::wstring name = peer_name(context);
    if (name.empty())
        return static_cast<DWORD>(CERT_E_CN_NO_MATCH);  // nothing to match the certificate to
    const CertificateStore sent(::CertOpenStore(
        CERT_STORE_PROV_MEMORY, 0, 0, CERT_STORE_DEFER_CLOSE_UNTIL_LAST_FREE_FLAG, nullptr));
    if (!sent)
        return ::GetLastError();
    X509* server = X509_STORE_CTX_get0_cert(context);
    const CERT_CONTEXT* added = nullptr;
    if (const DWORD error = add_certificate(sent.get(), server, &added))
        return error;
    const CertificateContext leaf(added);
    // The server's own list, which starts with its certificate; only the others are needed.
    STACK_OF(X509)* chain = X509_STORE_CTX_get0_untrusted(context);
    for (int i = 0; i < sk_X509_num(chain); ++i) {
        X509* intermediate = sk_X509_value(chain, i);
        if (X509_cmp(intermediate, server) == 0)
            continue;
        if (const DWORD error = add_certificate(sent.get(), intermediate))
            return error;
    }

    LPSTR server_authentication[] = {const_cast<LPSTR>(szOID_PKIX_KP_SERVER_AUTH)};
    CERT_CHAIN_PARA parameters{};
    parameters.cbSize = sizeof parameters;
    parameters.RequestedUsage.dwType = USAGE_MATCH_TYPE_AND;
    parameters.RequestedUsage.Usage.cUsageIdentifier = 1;
    parameters.RequestedUsage.Usage.rgpszUsageIdentifier = server_authentication;
    const CERT_CHAIN_CONTEXT* built = nullptr;
    if (!::CertGetCertificateChain(nullptr, leaf.get(), nullptr, sent.get(), &parameters,
                                   kChainFlags, nullptr, &built)) {
        return ::GetLastError();
    }
    const CertificateChain owned(built);

    SSL_EXTRA_CERT_CHAIN_POLICY_PARA ssl{};
    ssl.cbSize = sizeof ssl;
    ssl.dwAuthType = AUTHTYPE_SERVER;
    ssl.pwszServerName = const_cast<wchar_t*>(name.c_str());
    CERT_CHAIN_POLICY_PARA policy{};
    policy.cbSize = sizeof policy;
    policy.pvExtraPolicyPara = &ssl;
    CERT_CHAIN_POLICY_STATUS status{};
    status.cbSize = sizeof status;
    if (!::CertVerifyCertificateChainPolicy(CERT_CHAIN_POLICY_SSL, owned.get(), &policy, &status)) {
        return ::GetLastError();
    }
    if (status.dwError != ERROR_SUCCESS)
        return status.dwError;
    return chain_flaw(*owned.get());
}

// Takes the place of OpenSSL's own chain verification: the system's verdict decides.
int verify_with_system(X509_STORE_CTX* context, void*) {
    const DWORD refusal = judge_chain(context);
    if (refusal == ERROR_SUCCESS)
        return 1;
    auto* ssl = static_cast<SSL*>(
        X509_STORE_CTX_get_ex_data(context, SSL_get_ex_data_X509_STORE_CTX_idx()));
    if (ssl) {
        SSL_set_ex_data(ssl, refusal_index(),
                        reinterpret_cast<void*>(static_cast<std::uintptr_t>(refusal)));
    }
    X509_STORE_CTX_set_error(context, X509_V_ERR_APPLICATION_VERIFICATION);
    return 0;
}

}  // namespace

void start_tls_library() {
    OPENSSL_init_ssl(OPENSSL_INIT_NO_LOAD_CONFIG, nullptr);
}

Expected<void, std::string> use_system_trust(boost::asio::ssl::context& tls) {
    if (refusal_index() < 0)
        return unexpected(std::string("cannot keep the system's verdict on the TLS layer"));
    SSL_CTX_set_cert_verify_callback(tls.native_handle(), verify_with_system, nullptr);
    return {};
}

std::optional<std::string> refused_certificate(const ssl_st* ssl) {
    const auto refusal = reinterpret_cast<std::uintptr_t>(SSL_get_ex_data(ssl, refusal_index()));
    if (refusal == 0)
        return std::nullopt;
    return "certificate verify failed: " +
           platform::OsError::from_code(static_cast<int>(static_cast<DWORD>(refusal))).text();
}

}  // namespace velqa::http
