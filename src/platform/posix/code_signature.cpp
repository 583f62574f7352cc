#include <openssl/x509v3.h>

#include <vector>

#include "platform/held_program.h"
#include "platform/posix/appended_signature.h"
#include "platform/posix/file_range_bio.h"
#include "platform/posix/openssl_support.h"

namespace velqa::platform {

namespace {

namespace layout = appended_signature;

OsError failed(const std::string& reason) {
    return OsError::from_description("code signature check failed: " + reason);
}

struct AppendedSignature {
    std::uint64_t content_size;
    std::vector<unsigned char> der;
};

Expected<AppendedSignature, OsError> read_appended_signature(const File& file) {
    auto size = file.size();
    if (!size)
        return unexpected(size.error());
    if (*size < layout::kTrailerSize)
        return unexpected(failed("no signature is appended"));
    std::array<std::byte, layout::kTrailerSize> trailer{};
    auto read = file.read_at(*size - trailer.size(), trailer);
    if (!read)
        return unexpected(read.error());
    const std::string_view marker(
        reinterpret_cast<const char*>(trailer.data()) + layout::kRecordSize,
        layout::kMarker.size());
    if (*read != trailer.size() || marker != layout::kMarker) {
        return unexpected(failed("no signature is appended"));
    }
    const auto signature_size =
        layout::signature_size(std::span(trailer).first<layout::kRecordSize>());
    if (!signature_size || *signature_size > *size - trailer.size()) {
        return unexpected(failed("the signature record is damaged"));
    }
    AppendedSignature signature{*size - trailer.size() - *signature_size,
                                std::vector<unsigned char>(*signature_size)};
    read = file.read_at(signature.content_size, std::as_writable_bytes(std::span(signature.der)));
    if (!read)
        return unexpected(read.error());
    if (*read != signature.der.size())
        return unexpected(failed("the file ended early"));
    return signature;
}

Expected<openssl::Cms, OsError> parse_signed_data(const std::vector<unsigned char>& der) {
    const unsigned char* cursor = der.data();
    openssl::Cms cms(d2i_CMS_ContentInfo(nullptr, &cursor, static_cast<long>(der.size())));
    if (!cms || cursor != der.data() + der.size() ||
        OBJ_obj2nid(CMS_get0_type(cms.get())) != NID_pkcs7_signed || !CMS_is_detached(cms.get())) {
        return unexpected(failed("the signature is damaged: " +
                                 openssl::take_errors("no detached CMS SignedData")));
    }
    return cms;
}

Expected<void, OsError> check_signer(X509_STORE* store, X509* signer, STACK_OF(X509) * carried) {
    openssl::StoreContext context(X509_STORE_CTX_new());
    if (!context || !X509_STORE_CTX_init(context.get(), store, signer, carried)) {
        return unexpected(failed(openssl::take_errors("cannot check the certificate chain")));
    }
    if (X509_verify_cert(context.get()) != 1) {
        const int error = X509_STORE_CTX_get_error(context.get());
        openssl::take_errors("");
        return unexpected(failed(std::string("the signer's certificate is not trusted: ") +
                                 X509_verify_cert_error_string(error)));
    }
    // A certificate that names its usages must name code signing among them.
    const std::uint32_t extensions = X509_get_extension_flags(signer);
    const bool usage_forbids =
        (extensions & EXFLAG_KUSAGE) && !(X509_get_key_usage(signer) & KU_DIGITAL_SIGNATURE);
    const bool extended_usage_forbids =
        (extensions & EXFLAG_XKUSAGE) && !(X509_get_extended_key_usage(signer) & XKU_CODE_SIGN);
    if (usage_forbids || extended_usage_forbids) {
        return unexpected(failed("the signer's certificate does not allow code signing"));
    }
    return {};
}

}  // namespace

Expected<void, OsError> HeldProgram::verify_code_signature() const {
    auto signature = read_appended_signature(m_file);
    if (!signature)
        return unexpected(signature.error());
    auto cms = parse_signed_data(signature->der);
    if (!cms)
        return unexpected(cms.error());

    // OpenSSL's default paths, which SSL_CERT_FILE and SSL_CERT_DIR override.
    openssl::Store store(X509_STORE_new());
    if (!store || X509_STORE_set_default_paths(store.get()) != 1) {
        return unexpected(failed(openssl::take_errors("cannot load the trusted certificates")));
    }
    openssl::FileRangeSource content(m_file, signature->content_size);
    if (!content.bio())
        return unexpected(failed(openssl::take_errors("out of memory")));
    // The chains are checked below, for code signing rather than for mail.
    if (CMS_verify(cms->get(), nullptr, store.get(), content.bio(), nullptr,
                   CMS_BINARY | CMS_NO_SIGNER_CERT_VERIFY) != 1) {
        if (content.read_error())
            return unexpected(*content.read_error());
        return unexpected(failed("the signature does not match the file: " +
                                 openssl::take_errors("verification failure")));
    }
    const openssl::Certificates carried(CMS_get1_certs(cms->get()));
    const openssl::CertificateList signers(CMS_get0_signers(cms->get()));
    const int signer_count = signers ? sk_X509_num(signers.get()) : 0;
    for (int i = 0; i < signer_count; ++i) {
        auto checked = check_signer(store.get(), sk_X509_value(signers.get(), i), carried.get());
        if (!checked)
            return checked;
    }
    if (signer_count == 0)
        return unexpected(failed("the signature names no signer"));
    return {};
}

}  // namespace velqa::platform
