#include "trusted_root.h"

#include <stdexcept>
#include <string>
#include <utility>

#include "platform/os_error.h"
#include "platform/windows/find_handle.h"

namespace velqa::testing {
namespace {

using platform::windows::CertificateContext;
using platform::windows::CertificateStore;

// The registry store itself rather than the system store: Wine drops a deletion made through
// the system store's collection. It writes a store's changes to the registry only when the store
// is closed, so each change gets a store of its own that is closed right after it.
CertificateStore open_user_roots() {
    return CertificateStore(::CertOpenStore(CERT_STORE_PROV_SYSTEM_REGISTRY_W, 0, 0,
                                            CERT_SYSTEM_STORE_CURRENT_USER, L"ROOT"));
}

std::runtime_error store_failure(const char* what) {
    return std::runtime_error(std::string(what) + ": " + platform::OsError::last().text());
}

}  // namespace

TrustedRoot::TrustedRoot(std::vector<unsigned char> encoded) : m_encoded(std::move(encoded)) {
    const CertificateStore roots = open_user_roots();
    if (!roots)
        throw store_failure("cannot open the current user's root store");
    if (!::CertAddEncodedCertificateToStore(roots.get(), X509_ASN_ENCODING, m_encoded.data(),
                                            static_cast<DWORD>(m_encoded.size()),
                                            CERT_STORE_ADD_NEW, nullptr)) {
        throw store_failure("cannot add the test authority to the root store");
    }
}

TrustedRoot::~TrustedRoot() {
    const CertificateStore roots = open_user_roots();
    if (!roots)
        return;
    const CertificateContext wanted(::CertCreateCertificateContext(
        X509_ASN_ENCODING, m_encoded.data(), static_cast<DWORD>(m_encoded.size())));
    const CERT_CONTEXT* found = ::CertFindCertificateInStore(
        roots.get(), X509_ASN_ENCODING, 0, CERT_FIND_EXISTING, wanted.get(), nullptr);
    if (found)
        ::CertDeleteCertificateFromStore(found);  // frees the found context too
}

}  // namespace velqa::testing
