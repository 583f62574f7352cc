/*
 * Builds TestAuthority's RSA keys and X.509 certificates with OpenSSL, all through
 * make_certificate. It fills a fresh X509 with serial, validity, subject, issuer, extensions and
 * signature, and throws through require if any step fails. A root signs itself; intermediate and
 * identity_for_localhost sign with this authority's key and name it as issuer. Each intermediate's
 * chain is its own certificate followed by its parent's chain, and a server identity gets a copy
 * of that chain. Copies share one X509 object by raising its reference count.
 */
#include "test_authority.h"

#include <openssl/rsa.h>
#include <openssl/x509v3.h>

#include <stdexcept>
#include <utility>

#include "platform/random.h"

namespace velqa::testing {
namespace {

using Extension = std::unique_ptr<X509_EXTENSION, OpenSslDeleter<X509_EXTENSION_free>>;

// Every OpenSSL step here reports success through this; a failure becomes an exception naming the
// step, so a test stops at setup rather than running with half-made material.
void require(bool done, const char* what) {
    if (!done)
        throw std::runtime_error(std::string("cannot make the test certificates: ") + what);
}

// RSA: Wine's chain engine refuses some sound ECDSA certificate signatures (two in three hundred
// when tried), which would make these tests flaky.
PrivateKey new_key() {
    PrivateKey key(EVP_RSA_gen(2048));
    require(key != nullptr, "key");
    return key;
}

constexpr long kHour = 60 * 60;
constexpr long kDay = 24 * kHour;

struct Validity {
    long from;  // seconds from now
    long to;
};
// Starts an hour in the past so a certificate is already valid when it is made, and ends two days
// later.
constexpr Validity kCurrent{-kHour, 2 * kDay};

const std::vector<std::pair<int, const char*>> kAuthorityExtensions = {
    {NID_basic_constraints, "critical,CA:TRUE"}, {NID_key_usage, "critical,keyCertSign,cRLSign"}};

// X509_up_ref raises the reference count before a second unique_ptr takes the pointer, so each
// owner's X509_free releases only its own reference.
Certificate copy_of(X509* certificate) {
    X509_up_ref(certificate);
    return Certificate(certificate);
}

// Signed by `signer` with `signer_key`, or by itself when no signer is given.
Certificate make_certificate(const std::string& common_name, EVP_PKEY* key, X509* signer,
                             EVP_PKEY* signer_key,
                             const std::vector<std::pair<int, const char*>>& extensions,
                             Validity validity = kCurrent) {
    // Counts up from 1 across every certificate this process makes, giving each one its own
    // serial.
    static long next_serial = 1;
    Certificate certificate(X509_new());
    require(certificate != nullptr, "certificate");
    X509* made = certificate.get();
    require(X509_set_version(made, X509_VERSION_3) == 1 &&
                ASN1_INTEGER_set(X509_get_serialNumber(made), next_serial++) == 1 &&
                X509_gmtime_adj(X509_getm_notBefore(made), validity.from) != nullptr &&
                X509_gmtime_adj(X509_getm_notAfter(made), validity.to) != nullptr,
            "validity");
    X509_NAME* subject = X509_get_subject_name(made);
    require(X509_NAME_add_entry_by_txt(subject, "CN", MBSTRING_UTF8,
                                       reinterpret_cast<const unsigned char*>(common_name.c_str()),
                                       -1, -1, 0) == 1,
            "name");
    // With a signer, the issuer is the signer's subject name; without one, it is the certificate's
    // own name, which makes the certificate self-signed.
    require(X509_set_issuer_name(made, signer ? X509_get_subject_name(signer) : subject) == 1 &&
                X509_set_pubkey(made, key) == 1,
            "signer");
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    // The context's issuer is the signer, or the certificate itself for a root, so extensions that
    // refer to the issuer resolve against the right certificate.
    X509V3_set_ctx(&context, signer ? signer : made, made, nullptr, nullptr, 0);
    for (const auto& [nid, value] : extensions) {
        const Extension extension(X509V3_EXT_conf_nid(nullptr, &context, nid, value));
        require(extension && X509_add_ext(made, extension.get(), -1) == 1, value);
    }
    // Signing comes last, after every field and extension is set, since later changes would not be
    // covered by the signature.
    require(X509_sign(made, signer_key ? signer_key : key, EVP_sha256()) > 0, "signature");
    return certificate;
}

}  // namespace

TestAuthority::TestAuthority(const std::string& name)
    : m_key(new_key()),
      m_certificate(make_certificate(name + " " + platform::random_alphanumeric(10), m_key.get(),
                                     nullptr, nullptr, kAuthorityExtensions)) {}

TestAuthority::TestAuthority(PrivateKey key, Certificate certificate,
                             std::vector<Certificate> chain)
    : m_key(std::move(key)), m_certificate(std::move(certificate)), m_chain(std::move(chain)) {}

Certificate TestAuthority::certificate() const {
    return copy_of(m_certificate.get());
}

TestAuthority TestAuthority::intermediate(const std::string& name) const {
    PrivateKey key = new_key();
    Certificate certificate =
        make_certificate(name + " " + platform::random_alphanumeric(10), key.get(),
                         m_certificate.get(), m_key.get(), kAuthorityExtensions);
    std::vector<Certificate> chain;
    // The chain starts with the new certificate, then the parent's chain; a root's chain is empty,
    // so an intermediate of a root holds only itself.
    chain.push_back(copy_of(certificate.get()));
    for (const Certificate& above : m_chain)
        chain.push_back(copy_of(above.get()));
    return TestAuthority(std::move(key), std::move(certificate), std::move(chain));
}

std::vector<unsigned char> TestAuthority::encoded() const {
    // The first call, with no output buffer, only measures the size; the second writes into the
    // sized vector and must write exactly that many bytes.
    const int size = i2d_X509(m_certificate.get(), nullptr);
    require(size > 0, "encoding");
    std::vector<unsigned char> bytes(static_cast<std::size_t>(size));
    unsigned char* out = bytes.data();
    require(i2d_X509(m_certificate.get(), &out) == size, "encoding");
    return bytes;
}

ServerIdentity TestAuthority::identity_for_localhost(Leaf leaf) const {
    PrivateKey key = new_key();
    // ClientOnly switches the extended key usage to clientAuth, and Expired gives a validity from
    // three days ago to one day ago; Server keeps serverAuth and kCurrent.
    Certificate certificate = make_certificate(
        "localhost", key.get(), m_certificate.get(), m_key.get(),
        {{NID_subject_alt_name, "DNS:localhost"},
         {NID_basic_constraints, "CA:FALSE"},
         {NID_ext_key_usage, leaf == Leaf::ClientOnly ? "clientAuth" : "serverAuth"}},
        leaf == Leaf::Expired ? Validity{-3 * kDay, -kDay} : kCurrent);
    std::vector<Certificate> chain;
    // The leaf itself is not in the chain; it travels separately as the identity's certificate.
    for (const Certificate& authority : m_chain)
        chain.push_back(copy_of(authority.get()));
    return {std::move(certificate), std::move(key), std::move(chain)};
}

}  // namespace velqa::testing
