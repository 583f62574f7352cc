/*
 * Checks the code signature appended to a held program on POSIX. verify_code_signature reads the
 * trailer and the DER blob through the held File and parses the blob as detached CMS SignedData.
 * It then rejects broken digests and has OpenSSL verify the signature against the default trusted
 * store. The signed content is the file's bytes before the blob, streamed from the same descriptor
 * through a FileRangeSource. CMS_verify is told to skip chain checks, which check_signer redoes
 * for each signer with code-signing rules. Failures found by the check carry a description
 * beginning "code signature check failed", while file I/O errors keep their system codes.
 */
#include <openssl/objects.h>
#include <openssl/x509v3.h>

#include <vector>

#include "platform/held_program.h"
#include "platform/posix/appended_signature.h"
#include "platform/posix/file_range_bio.h"
#include "platform/posix/openssl_support.h"

namespace velqa::platform {

namespace {

namespace layout = appended_signature;

// Only failures the check itself detects get this prefix; errors from reading the file pass
// through with their own codes.
OsError failed(const std::string& reason) {
    return OsError::from_description("code signature check failed: " + reason);
}

// content_size is the length of the signed prefix, which is everything before the DER blob; der
// holds the blob itself.
struct AppendedSignature {
    std::uint64_t content_size;
    std::vector<unsigned char> der;
};

// Works from the end of the file. Take a 10000-byte file with the 40-byte trailer (12-byte record
// plus 28-byte marker) and an 800-byte signature: the trailer starts at 9960, the blob spans 9160
// to 9960, and content_size is 9160.
Expected<AppendedSignature, OsError> read_appended_signature(const File& file) {
    auto size = file.size();
    if (!size)
        return unexpected(size.error());
    // A file shorter than the trailer cannot hold one, and this test keeps *size - trailer.size()
    // from wrapping below zero.
    if (*size < layout::kTrailerSize)
        return unexpected(failed("no signature is appended"));
    std::array<std::byte, layout::kTrailerSize> trailer{};
    auto read = file.read_at(*size - trailer.size(), trailer);
    if (!read)
        return unexpected(read.error());
    const std::string_view marker(
        reinterpret_cast<const char*>(trailer.data()) + layout::kRecordSize,
        layout::kMarker.size());
    // A short trailer read is treated like a missing marker.
    if (*read != trailer.size() || marker != layout::kMarker) {
        return unexpected(failed("no signature is appended"));
    }
    const auto signature_size =
        layout::signature_size(std::span(trailer).first<layout::kRecordSize>());
    // The blob must fit before the trailer, so content_size cannot underflow; it may still be
    // zero.
    if (!signature_size || *signature_size > *size - trailer.size()) {
        return unexpected(failed("the signature record is damaged"));
    }
    AppendedSignature signature{*size - trailer.size() - *signature_size,
                                std::vector<unsigned char>(*signature_size)};
    read = file.read_at(signature.content_size, std::as_writable_bytes(std::span(signature.der)));
    if (!read)
        return unexpected(read.error());
    // The blob read came up short, so the file holds fewer bytes than size() reported.
    if (*read != signature.der.size())
        return unexpected(failed("the file ended early"));
    return signature;
}

// Accepts only a DER encoding consumed to its last byte, of type SignedData, with detached
// content. Trailing bytes and embedded content are both refused.
Expected<openssl::Cms, OsError> parse_signed_data(const std::vector<unsigned char>& der) {
    const unsigned char* cursor = der.data();
    openssl::Cms cms(d2i_CMS_ContentInfo(nullptr, &cursor, static_cast<long>(der.size())));
    // d2i advances cursor past what it parsed, so any bytes left over mean data after the
    // structure.
    if (!cms || cursor != der.data() + der.size() ||
        OBJ_obj2nid(CMS_get0_type(cms.get())) != NID_pkcs7_signed || !CMS_is_detached(cms.get())) {
        return unexpected(failed("the signature is damaged: " +
                                 openssl::take_errors("no detached CMS SignedData")));
    }
    return cms;
}

// Digests whose collisions can be made: a signature over one of them proves nothing about the
// content it claims.
bool is_broken_digest(int nid) {
    switch (nid) {
        case NID_md2:
        case NID_md4:
        case NID_md5:
        case NID_md5_sha1:
        case NID_sha1:
            return true;
        default:
            return false;
    }
}

// The digest of each signer, which hashes the content and the signed attributes, and the one its
// signature algorithm names, if any.
Expected<void, OsError> check_digests(CMS_ContentInfo* cms) {
    // A signer is refused if either the digest it hashed with or the digest its signature
    // algorithm names is broken. A missing algorithm leaves NID_undef, which is_broken_digest lets
    // pass.
    STACK_OF(CMS_SignerInfo)* signers = CMS_get0_SignerInfos(cms);
    for (int i = 0; i < sk_CMS_SignerInfo_num(signers); ++i) {
        X509_ALGOR* digest = nullptr;
        X509_ALGOR* signature = nullptr;
        CMS_SignerInfo_get0_algs(sk_CMS_SignerInfo_value(signers, i), nullptr, nullptr, &digest,
                                 &signature);
        const ASN1_OBJECT* algorithm = nullptr;
        int digest_nid = NID_undef;
        if (digest) {
            X509_ALGOR_get0(&algorithm, nullptr, nullptr, digest);
            digest_nid = OBJ_obj2nid(algorithm);
        }
        int signature_digest_nid = NID_undef;
        if (signature) {
            X509_ALGOR_get0(&algorithm, nullptr, nullptr, signature);
            OBJ_find_sigid_algs(OBJ_obj2nid(algorithm), &signature_digest_nid, nullptr);
        }
        for (const int nid : {digest_nid, signature_digest_nid}) {
            if (is_broken_digest(nid)) {
                return unexpected(
                    failed(std::string("the signature uses the broken digest ") + OBJ_nid2sn(nid)));
            }
        }
    }
    return {};
}

// As Windows requires along a chain built for code signing: a certificate that limits its
// extended key usages must name code signing, or any usage, among them.
bool allows_code_signing(X509* certificate) {
    // Passes when the certificate has no extended-key-usage extension, or when that extension
    // lists code signing or any usage.
    return !(X509_get_extension_flags(certificate) & EXFLAG_XKUSAGE) ||
           (X509_get_extended_key_usage(certificate) & (XKU_CODE_SIGN | XKU_ANYEKU));
}

std::string subject_of(X509* certificate) {
    // X509_NAME_oneline fills at most the buffer, so a subject longer than 255 characters appears
    // cut off.
    char name[256] = {};
    X509_NAME_oneline(X509_get_subject_name(certificate), name, sizeof name);
    return name;
}

// Builds a chain from the signer through the carried certificates to a root in the store. It then
// applies the key-usage and code-signing rules that CMS_verify was told to skip.
Expected<void, OsError> check_signer(X509_STORE* store, X509* signer, STACK_OF(X509) * carried) {
    openssl::StoreContext context(X509_STORE_CTX_new());
    if (!context || !X509_STORE_CTX_init(context.get(), store, signer, carried)) {
        return unexpected(failed(openssl::take_errors("cannot check the certificate chain")));
    }
    if (X509_verify_cert(context.get()) != 1) {
        const int error = X509_STORE_CTX_get_error(context.get());
        // The reported reason comes from the context's error code rather than from the OpenSSL
        // error queue.
        openssl::take_errors("");
        return unexpected(failed(std::string("the signer's certificate is not trusted: ") +
                                 X509_verify_cert_error_string(error)));
    }
    // A signer's certificate that names its key usages must name digital signatures among them.
    const bool usage_forbids = (X509_get_extension_flags(signer) & EXFLAG_KUSAGE) &&
                               !(X509_get_key_usage(signer) & KU_DIGITAL_SIGNATURE);
    if (usage_forbids || !allows_code_signing(signer)) {
        return unexpected(failed("the signer's certificate does not allow code signing"));
    }
    STACK_OF(X509)* chain = X509_STORE_CTX_get0_chain(context.get());
    // Index 0 is the signer, already checked above; the entries from index 1 on are its issuers up
    // to the root.
    for (int i = 1; i < sk_X509_num(chain); ++i) {
        X509* issuer = sk_X509_value(chain, i);
        if (!allows_code_signing(issuer)) {
            return unexpected(failed("the certificate " + subject_of(issuer) +
                                     " in the signer's chain does not allow code signing"));
        }
    }
    return {};
}

}  // namespace

// Runs in a fixed order: locate and parse the blob, reject broken digests, load the trusted roots,
// verify the content, then check each signer's chain. The first failing step returns at once.
Expected<void, OsError> HeldProgram::verify_code_signature() const {
    auto signature = read_appended_signature(m_file);
    if (!signature)
        return unexpected(signature.error());
    auto cms = parse_signed_data(signature->der);
    if (!cms)
        return unexpected(cms.error());
    if (auto digests = check_digests(cms->get()); !digests)
        return digests;

    // OpenSSL's default paths, which SSL_CERT_FILE and SSL_CERT_DIR override.
    openssl::Store store(X509_STORE_new());
    if (!store || X509_STORE_set_default_paths(store.get()) != 1) {
        return unexpected(failed(openssl::take_errors("cannot load the trusted certificates")));
    }
    // Limits the hashed content to the first content_size bytes, so the blob and the trailer are
    // left out.
    openssl::FileRangeSource content(m_file, signature->content_size);
    if (!content.bio())
        return unexpected(failed(openssl::take_errors("out of memory")));
    // The chains are checked below, for code signing rather than for mail.
    if (CMS_verify(cms->get(), nullptr, store.get(), content.bio(), nullptr,
                   CMS_BINARY | CMS_NO_SIGNER_CERT_VERIFY) != 1) {
        // A read failure while streaming the content is reported as the file's own error, not as a
        // mismatch.
        if (content.read_error())
            return unexpected(*content.read_error());
        return unexpected(failed("the signature does not match the file: " +
                                 openssl::take_errors("verification failure")));
    }
    // The certificates carried in the signature serve as intermediates for every signer's chain.
    const openssl::Certificates carried(CMS_get1_certs(cms->get()));
    const openssl::CertificateList signers(CMS_get0_signers(cms->get()));
    // A null list from CMS_get0_signers counts as zero signers.
    const int signer_count = signers ? sk_X509_num(signers.get()) : 0;
    for (int i = 0; i < signer_count; ++i) {
        auto checked = check_signer(store.get(), sk_X509_value(signers.get(), i), carried.get());
        if (!checked)
            return checked;
    }
    // A signature that names no signer certificate is refused, even though CMS_verify accepted it.
    if (signer_count == 0)
        return unexpected(failed("the signature names no signer"));
    return {};
}

}  // namespace velqa::platform
