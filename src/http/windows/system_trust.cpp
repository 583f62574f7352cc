#include "http/system_trust.h"

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <memory>

#include <boost/asio/ssl/context.hpp>

#include "platform/os_error.h"
#include "platform/windows/find_handle.h"

namespace velqa::http {
namespace {

using Certificate = std::unique_ptr<X509, decltype(&X509_free)>;

}  // namespace

// OpenSSL's default locations mean nothing on Windows: the roots come from the system's store.
Expected<void, std::string> load_system_trust(boost::asio::ssl::context& tls) {
    const platform::windows::CertificateStore roots(::CertOpenSystemStoreW(0, L"ROOT"));
    if (!roots) {
        return unexpected("cannot open the system's root certificate store: " +
                          platform::OsError::last().text());
    }
    X509_STORE* trust = SSL_CTX_get_cert_store(tls.native_handle());
    // Each call hands back the next certificate and releases the one it was given.
    const CERT_CONTEXT* entry = nullptr;
    while ((entry = ::CertEnumCertificatesInStore(roots.get(), entry)) != nullptr) {
        const unsigned char* encoded = entry->pbCertEncoded;
        const Certificate certificate(
            d2i_X509(nullptr, &encoded, static_cast<long>(entry->cbCertEncoded)), X509_free);
        // A root that OpenSSL cannot read can anchor no chain it checks; the others still can.
        // Its parse errors are dropped so that no later TLS failure is reported under them.
        if (!certificate) {
            ERR_clear_error();
            continue;
        }
        if (X509_STORE_add_cert(trust, certificate.get()) != 1) {
            ::CertFreeCertificateContext(entry);
            return unexpected(std::string("cannot add a system root to the TLS trust store"));
        }
    }
    return {};
}

}  // namespace velqa::http
