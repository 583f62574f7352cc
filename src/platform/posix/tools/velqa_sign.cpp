// velqa-sign <key.pem> <cert.pem> <file> [<chain.pem>]: appends a code signature to <file> in
// place: a detached CMS SignedData (SHA-256) over the file's bytes by the key and certificate,
// carrying the certificate and the intermediates in <chain.pem>, then the signature record and
// the marker. Exit code 0 on success, 1 when signing fails, 2 on a wrong command line.
#include <fcntl.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "base/expected.h"
#include "platform/console.h"
#include "platform/file.h"
#include "platform/posix/appended_signature.h"
#include "platform/posix/openssl_support.h"

namespace velqa::platform {
namespace {

namespace layout = appended_signature;

constexpr int kFailed = 1;
constexpr int kBadCommandLine = 2;

using Failure = std::string;

// The failure text carries the error messages OpenSSL has queued.
Expected<openssl::Bio, Failure> open_pem(const char* path) {
    openssl::Bio bio(BIO_new_file(path, "rb"));
    if (!bio)
        return unexpected("cannot read " + std::string(path) + ": " + openssl::take_errors(""));
    return bio;
}

// Reads the first private key in the PEM file. No password callback or data is passed.
Expected<openssl::PrivateKey, Failure> read_key(const char* path) {
    auto bio = open_pem(path);
    if (!bio)
        return unexpected(bio.error());
    openssl::PrivateKey key(PEM_read_bio_PrivateKey(bio->get(), nullptr, nullptr, nullptr));
    if (!key)
        return unexpected("no private key in " + std::string(path));
    return key;
}

// Every certificate in the file, at least one.
Expected<openssl::Certificates, Failure> read_certificates(const char* path) {
    auto bio = open_pem(path);
    if (!bio)
        return unexpected(bio.error());
    // The certificates are kept in file order; sign_file signs with the first one.
    openssl::Certificates certificates(sk_X509_new_null());
    while (X509* certificate = PEM_read_bio_X509(bio->get(), nullptr, nullptr, nullptr)) {
        sk_X509_push(certificates.get(), certificate);
    }
    // The loop ends on the first read that fails, which leaves an error on OpenSSL's queue.
    ERR_clear_error();  // the read that found no further certificate
    if (sk_X509_num(certificates.get()) == 0) {
        return unexpected("no certificate in " + std::string(path));
    }
    return certificates;
}

// CMS_BINARY signs the bytes exactly as read, without line-ending translation. CMS_DETACHED leaves
// the content out of the structure. The DER buffer allocated by i2d is copied into the vector and
// then freed.
Expected<std::vector<unsigned char>, Failure> sign_content(const char* path, X509* certificate,
                                                           EVP_PKEY* key, STACK_OF(X509) * chain) {
    openssl::Bio content(BIO_new_file(path, "rb"));
    if (!content)
        return unexpected("cannot read " + std::string(path));
    openssl::Cms cms(CMS_sign(certificate, key, chain, content.get(), CMS_BINARY | CMS_DETACHED));
    if (!cms)
        return unexpected("cannot sign: " + openssl::take_errors("signing failed"));
    unsigned char* der = nullptr;
    const int size = i2d_CMS_ContentInfo(cms.get(), &der);
    if (size <= 0)
        return unexpected("cannot encode the signature: " + openssl::take_errors(""));
    std::vector<unsigned char> bytes(der, der + size);
    OPENSSL_free(der);
    return bytes;
}

// Appends the signature, record and marker; on any failure the file is cut back to its size.
Expected<void, Failure> append_signature(const char* path, std::uint64_t signed_size,
                                         const std::vector<unsigned char>& der) {
    // With O_APPEND, each write lands at the end of the file.
    const int fd = ::open(path, O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0)
        return unexpected("cannot write " + std::string(path) + ": " + OsError::last().text());
    File file = File::adopt(fd);
    struct stat info {};
    // The size must still equal the size taken before signing. Otherwise the bytes now in the file
    // may differ from the ones the signature covers.
    if (::fstat(fd, &info) != 0 || static_cast<std::uint64_t>(info.st_size) != signed_size) {
        return unexpected(std::string(path) + " changed while it was signed");
    }
    // The DER size was already checked against kMaximumSignatureSize in sign_file, before this
    // cast.
    const auto record = layout::record_for(static_cast<std::uint32_t>(der.size()));
    auto written = file.write_all(std::as_bytes(std::span(der)));
    if (written)
        written = file.write_all(record);
    if (written)
        written = file.write_all(layout::kMarker);
    // Success is reported only after the appended bytes are synced.
    if (written && ::fsync(fd) != 0)
        written = unexpected(OsError::last());
    if (!written) {
        (void)::ftruncate(fd, static_cast<off_t>(signed_size));
        return unexpected("cannot write " + std::string(path) + ": " + written.error().text());
    }
    return {};
}

Expected<void, Failure> sign_file(const char* key_path, const char* certificate_path,
                                  const char* path, const char* chain_path) {
    auto key = read_key(key_path);
    if (!key)
        return unexpected(key.error());
    auto certificates = read_certificates(certificate_path);
    if (!certificates)
        return unexpected(certificates.error());
    // The first certificate in the file is the signer, and its key must match the private key.
    X509* certificate = sk_X509_value(certificates->get(), 0);
    if (X509_check_private_key(certificate, key->get()) != 1) {
        // Clears the queued error so it does not show up in a later take_errors.
        ERR_clear_error();
        return unexpected("the key in " + std::string(key_path) + " does not belong to the " +
                          "certificate in " + certificate_path);
    }
    // With no chain file, CMS_sign gets an empty stack of extra certificates.
    openssl::Certificates chain(sk_X509_new_null());
    if (chain_path) {
        auto read = read_certificates(chain_path);
        if (!read)
            return unexpected(read.error());
        chain = std::move(*read);
    }
    struct stat info {};
    // The size taken here is the one append_signature expects to find unchanged.
    if (::stat(path, &info) != 0) {
        return unexpected("cannot read " + std::string(path) + ": " + OsError::last().text());
    }
    if (!S_ISREG(info.st_mode))
        return unexpected(std::string(path) + " is no regular file");
    auto der = sign_content(path, certificate, key->get(), chain.get());
    if (!der)
        return unexpected(der.error());
    // Checked before anything is written, so an oversized signature leaves the file untouched.
    if (der->size() > layout::kMaximumSignatureSize) {
        return unexpected(std::string("the signature is too large"));
    }
    return append_signature(path, static_cast<std::uint64_t>(info.st_size), *der);
}

}  // namespace
}  // namespace velqa::platform

int main(int argc, char** argv) {
    using namespace velqa::platform;
    // Accepts three or four arguments after the program name; the chain file is the optional
    // fourth.
    if (argc != 4 && argc != 5) {
        write_stderr("usage: velqa-sign <key.pem> <cert.pem> <file> [<chain.pem>]\n");
        return kBadCommandLine;
    }
    auto signed_file = sign_file(argv[1], argv[2], argv[3], argc == 5 ? argv[4] : nullptr);
    if (!signed_file) {
        write_stderr("ERROR: " + signed_file.error() + "\n");
        return kFailed;
    }
    return 0;
}
