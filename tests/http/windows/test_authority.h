// TLS material made in memory for the Windows client tests: a certificate authority of its own,
// intermediate authorities below it, and server certificates they sign for "localhost" only,
// each with a fresh RSA key, valid from an hour ago for two days unless said otherwise. The
// authority's name gets a random suffix, so that an authority left in a store by an earlier run
// that broke off is never taken for it.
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
    std::vector<Certificate> chain;  // the intermediates the server sends after its certificate
};

// What a server certificate is made as.
enum class Leaf {
    Server,      // for server authentication
    Expired,     // for server authentication, but its validity ended yesterday
    ClientOnly,  // for client authentication only
};

class TestAuthority {
  public:
    // A root authority, signed by itself.
    explicit TestAuthority(const std::string& name);

    // The authority's own certificate in DER form, as the system's stores take it.
    std::vector<unsigned char> encoded() const;
    Certificate certificate() const;
    // A certificate for "localhost" signed by this authority, with the intermediates between it
    // and the root to send.
    ServerIdentity identity_for_localhost(Leaf leaf = Leaf::Server) const;
    // An authority that this one signs.
    TestAuthority intermediate(const std::string& name) const;

  private:
    TestAuthority(PrivateKey key, Certificate certificate, std::vector<Certificate> chain);

    PrivateKey m_key;
    Certificate m_certificate;
    std::vector<Certificate> m_chain;  // this authority first, up to the root (not included)
};

}  // namespace velqa::testing
