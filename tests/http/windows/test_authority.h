// TLS material made in memory for the Windows client tests: a certificate authority of its own
// and a server certificate it signs for "localhost" only, each with a fresh P-256 key, valid from
// an hour ago for two days. The authority's name gets a random suffix, so that an authority left
// in a store by an earlier run that broke off is never taken for it.
#pragma once

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <memory>
#include <string>
#include <vector>

namespace velqa::testing {

template <auto Free>
struct OpenSslDeleter {
    template <typename T>
    void operator()(T* object) const {
        Free(object);
    }
};
using Certificate = std::unique_ptr<X509, OpenSslDeleter<X509_free>>;
using PrivateKey = std::unique_ptr<EVP_PKEY, OpenSslDeleter<EVP_PKEY_free>>;

struct ServerIdentity {
    Certificate certificate;
    PrivateKey key;
};

class TestAuthority {
  public:
    explicit TestAuthority(const std::string& name);

    // The authority's own certificate in DER form, as the system's stores take it.
    std::vector<unsigned char> encoded() const;
    ServerIdentity identity_for_localhost() const;

  private:
    PrivateKey m_key;
    Certificate m_certificate;
};

}  // namespace velqa::testing
