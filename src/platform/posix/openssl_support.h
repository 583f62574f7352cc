// Owners for OpenSSL objects and the text of OpenSSL's error queue, for the code-signature check
// and the tool that signs.
#pragma once

#include <openssl/bio.h>
#include <openssl/cms.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <memory>
#include <string>

namespace velqa::platform::openssl {

template <auto Free>
struct Deleter {
    template <typename T>
    void operator()(T* object) const {
        Free(object);
    }
};

inline void free_certificates(STACK_OF(X509) * certificates) {
    sk_X509_pop_free(certificates, X509_free);
}
inline void free_list(STACK_OF(X509) * certificates) {
    sk_X509_free(certificates);
}

using Bio = std::unique_ptr<BIO, Deleter<BIO_free_all>>;
using Cms = std::unique_ptr<CMS_ContentInfo, Deleter<CMS_ContentInfo_free>>;
using Certificate = std::unique_ptr<X509, Deleter<X509_free>>;
using Certificates = std::unique_ptr<STACK_OF(X509), Deleter<free_certificates>>;
// A list that does not own the certificates it names.
using CertificateList = std::unique_ptr<STACK_OF(X509), Deleter<free_list>>;
using PrivateKey = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY_free>>;
using Store = std::unique_ptr<X509_STORE, Deleter<X509_STORE_free>>;
using StoreContext = std::unique_ptr<X509_STORE_CTX, Deleter<X509_STORE_CTX_free>>;

// The reasons waiting in this thread's error queue, joined by "; ", and the queue emptied;
// `fallback` when it holds none.
std::string take_errors(const std::string& fallback);

}  // namespace velqa::platform::openssl
