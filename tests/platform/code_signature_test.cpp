/*
 * Tests verify_code_signature on files signed by a separate signing tool, using certificates made
 * once per suite with the openssl command. The hierarchy is a root, an intermediate under it, an
 * unrelated second root, and leaves with different usages. Each test trusts only the root through
 * SSL_CERT_FILE and an empty SSL_CERT_DIR, set in SetUp and cleared in TearDown. It signs fresh
 * pseudo-random program bytes in its own scratch folder. The damage cases rely on the layout the
 * signer appends: content, signature, a 12-byte record and a 28-byte marker. Each alteration must
 * produce its expected failure text.
 */
#include "platform/code_signature.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <functional>

#include "support/child_process.h"
#include "support/file_contents.h"
#include "support/scratch_folder.h"

namespace velqa::platform {
namespace {

namespace fs = std::filesystem;
using testing::read_file;
using testing::run_program;
using testing::write_file;

constexpr std::size_t kTrailer = 40;  // the 12-byte record and the 28-byte marker

// A throwaway certificate authority, made once for the suite and trusted through SSL_CERT_FILE.
class CodeSignatureTest : public ::testing::Test {
  protected:
    // Runs once for the suite, so all tests share the slow key generation. s_pki lives on the heap
    // so it lasts until TearDownTestSuite deletes it.
    static void SetUpTestSuite() {
        s_pki = new testing::ScratchFolder;
        // An empty folder and an empty PEM file let a test trust nothing at all.
        fs::create_directory(pki() / "empty");
        write_file(pki() / "none.pem", "");
        make_authority("root", "");
        make_authority("intermediate", "root");
        make_authority("other-root", "");
        // The leaves differ only in their extensions. plain names no usages, server names only
        // serverAuth, agreement names only keyAgreement, and other chains to the unrelated root.
        make_leaf("code", "intermediate",
                  "keyUsage=critical,digitalSignature\n"
                  "extendedKeyUsage=codeSigning\n");
        make_leaf("plain", "intermediate", "");
        make_leaf("server", "intermediate", "extendedKeyUsage=serverAuth\n");
        make_leaf("agreement", "intermediate", "keyUsage=critical,keyAgreement\n");
        make_leaf("other", "other-root", "extendedKeyUsage=codeSigning\n");
    }
    static void TearDownTestSuite() {
        delete s_pki;
        s_pki = nullptr;
    }
    // Every test starts out trusting the root alone, with a folder that holds no hashed
    // certificates.
    void SetUp() override { trust(pki() / "root.pem", pki() / "empty"); }
    void TearDown() override {
        ::unsetenv("SSL_CERT_FILE");
        ::unsetenv("SSL_CERT_DIR");
    }

    static fs::path pki() { return s_pki->path(); }
    static void trust(const fs::path& file, const fs::path& folder) {
        ::setenv("SSL_CERT_FILE", file.c_str(), 1);
        ::setenv("SSL_CERT_DIR", folder.c_str(), 1);
    }

    static void openssl(const std::vector<std::string>& arguments) {
        const auto result = run_program("openssl", arguments);
        // An ASSERT inside a void helper returns only from the helper. The failure is still
        // recorded against the running test.
        ASSERT_EQ(result.exit_code, 0) << arguments[0] << ": " << result.err;
    }
    static std::string path_of(const std::string& name, const char* suffix) {
        return (pki() / (name + suffix)).string();
    }
    static void make_key_and_request(const std::string& name) {
        openssl({"req", "-new", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes",
                 "-keyout", path_of(name, ".key"), "-out", path_of(name, ".csr"), "-subj",
                 "/CN=" + name});
    }
    static void issue(const std::string& name, const std::string& issuer,
                      const std::string& extensions) {
        write_file(path_of(name, ".ext"), extensions);
        // Each issued certificate takes the next serial number from the suite-wide counter, and
        // every certificate is valid for two days.
        openssl({"x509", "-req", "-in", path_of(name, ".csr"), "-CA", path_of(issuer, ".pem"),
                 "-CAkey", path_of(issuer, ".key"), "-set_serial", std::to_string(++s_serial),
                 "-days", "2", "-extfile", path_of(name, ".ext"), "-out", path_of(name, ".pem")});
    }
    static void make_authority(const std::string& name, const std::string& issuer) {
        const std::string extensions =
            "basicConstraints=critical,CA:TRUE\nkeyUsage=critical,keyCertSign,cRLSign\n";
        make_key_and_request(name);
        // An authority with an issuer is signed by that issuer. One without an issuer is
        // self-signed with its own key.
        if (!issuer.empty())
            return issue(name, issuer, extensions);
        write_file(path_of(name, ".ext"), extensions);
        openssl({"x509", "-req", "-in", path_of(name, ".csr"), "-key", path_of(name, ".key"),
                 "-days", "2", "-extfile", path_of(name, ".ext"), "-out", path_of(name, ".pem")});
    }
    static void make_leaf(const std::string& name, const std::string& issuer,
                          const std::string& extensions) {
        make_key_and_request(name);
        // Every leaf is marked as no authority, and the given usage lines are appended after that
        // mark.
        issue(name, issuer, "basicConstraints=CA:FALSE\n" + extensions);
    }

    testing::Finished sign(const fs::path& file, const std::string& leaf, bool with_chain = true) {
        std::vector<std::string> arguments = {path_of(leaf, ".key"), path_of(leaf, ".pem"),
                                              file.string()};
        // The chain given to the signer is the leaf's issuing authority: intermediate for every
        // leaf except other, which other-root issued directly.
        const std::string chain = leaf == "other" ? "other-root" : "intermediate";
        if (with_chain)
            arguments.push_back(path_of(chain, ".pem"));
        // The tool takes key, certificate, file and optionally one chain certificate, in that
        // order. VELQA_SIGN_TOOL names the program.
        return run_program(VELQA_SIGN_TOOL, arguments);
    }
    fs::path signed_program(const std::string& leaf, bool with_chain = true,
                            std::size_t size = 50000) {
        const fs::path file = m_scratch.path() / ("program-" + leaf);
        write_file(file, program_bytes(size));
        const auto result = sign(file, leaf, with_chain);
        // EXPECT rather than ASSERT, because this helper returns a path.
        EXPECT_EQ(result.exit_code, 0) << result.err;
        return file;
    }
    static std::string program_bytes(std::size_t size) {
        std::string bytes(size, '\0');
        std::uint32_t state = 12345;
        // With a fixed seed, the same size always yields the same bytes. Each byte is bits 16 to
        // 23 of the new state.
        for (char& byte : bytes)
            byte = static_cast<char>((state = state * 1103515245 + 12345) >> 16);
        return bytes;
    }
    static std::string failure(const fs::path& file) {
        auto verified = verify_code_signature(file);
        // Returns the error text or "passed", so each expectation compares a single string.
        return verified ? "passed" : verified.error().text();
    }

    testing::ScratchFolder m_scratch;
    static inline testing::ScratchFolder* s_pki = nullptr;
    static inline int s_serial = 0;
};

TEST_F(CodeSignatureTest, ASoundSignatureFromATrustedSignerPasses) {
    EXPECT_EQ(failure(signed_program("code")), "passed");
    // A certificate that names no usages allows every one.
    EXPECT_EQ(failure(signed_program("plain")), "passed");
    // The check streams the file, whatever its size.
    EXPECT_EQ(failure(signed_program("code", true, 3 << 20)), "passed");
}

TEST_F(CodeSignatureTest, TrustComesFromTheDefaultPathsVariables) {
    const fs::path file = signed_program("code");
    // With an empty trust file and an empty folder, no root is known.
    trust(pki() / "none.pem", pki() / "empty");
    EXPECT_NE(failure(file).find("not trusted"), std::string::npos);

    // The same root found by its hash in SSL_CERT_DIR.
    const auto hash =
        run_program("openssl", {"x509", "-hash", "-noout", "-in", path_of("root", ".pem")});
    ASSERT_EQ(hash.exit_code, 0);
    const fs::path folder = m_scratch.path() / "certs";
    fs::create_directory(folder);
    // openssl x509 -hash prints the subject hash and a newline. A copy named hash.0 is the name
    // under which a lookup in SSL_CERT_DIR finds the certificate.
    fs::copy_file(path_of("root", ".pem"),
                  folder / (hash.out.substr(0, hash.out.find('\n')) + ".0"));
    trust(pki() / "none.pem", folder);
    EXPECT_EQ(failure(file), "passed");
}

TEST_F(CodeSignatureTest, DamageIsFound) {
    const std::string good = read_file(signed_program("code"));
    // The signature length is read from the low two bytes of the record's four-byte, big-endian
    // length field, which ends just before the 28-byte marker. size-30 is the high byte and
    // size-29 the low byte, so a 72-byte signature reads as 0 and 72.
    const std::size_t signature_size = (static_cast<unsigned char>(good[good.size() - 30]) << 8) |
                                       static_cast<unsigned char>(good[good.size() - 29]);
    // For a 50000-byte program with a 72-byte signature, the file is 50112 bytes long,
    // content_size is 50000 and the record starts at 50072.
    const std::size_t content_size = good.size() - kTrailer - signature_size;
    const std::size_t record = good.size() - kTrailer;
    // Each case alters a copy of the good file and names a fragment of the message it expects.
    const struct {
        const char* name;
        std::function<void(std::string&)> damage;
        const char* reason;
    } cases[] = {
        {"unsigned", [&](std::string& s) { s.resize(content_size); }, "no signature is appended"},
        {"empty", [](std::string& s) { s.clear(); }, "no signature is appended"},
        {"last byte cut", [](std::string& s) { s.pop_back(); }, "no signature is appended"},
        {"marker changed", [](std::string& s) { s[s.size() - 2] = 'X'; },
         "no signature is appended"},
        {"trailer alone", [&](std::string& s) { s.erase(0, record); }, "record is damaged"},
        {"content byte changed", [](std::string& s) { s[100] ^= 1; }, "does not match the file"},
        {"first byte cut", [](std::string& s) { s.erase(0, 1); }, "does not match the file"},
        {"byte added", [&](std::string& s) { s.insert(content_size, 1, 'x'); }, "does not match"},
        {"signature byte changed",
         [&](std::string& s) { s[content_size + signature_size - 20] ^= 0x55; },
         "code signature check failed: "},
        {"signature cut short", [&](std::string& s) { s.erase(content_size + 10, 1); },
         "signature is damaged"},
        {"id type", [&](std::string& s) { s[record + 2] = 1; }, "record is damaged"},
        {"algorithm", [&](std::string& s) { s[record] = 1; }, "record is damaged"},
        {"padding", [&](std::string& s) { s[record + 6] = 1; }, "record is damaged"},
        {"length zero", [&](std::string& s) { s.replace(record + 8, 4, 4, '\0'); },
         "record is damaged"},
        {"length beyond the file", [&](std::string& s) { s[record + 9] = '\x7F'; },
         "record is damaged"},
        {"length one less", [&](std::string& s) { --s[record + 11]; }, "signature is damaged"},
    };
    // Every case writes the same path, replacing the previous one. Each reason must carry the
    // common prefix and also contain its own fragment.
    for (const auto& c : cases) {
        std::string bytes = good;
        c.damage(bytes);
        const fs::path file = m_scratch.path() / "damaged";
        write_file(file, bytes);
        const std::string reason = failure(file);
        EXPECT_TRUE(reason.starts_with("code signature check failed: "))
            << c.name << ": " << reason;
        EXPECT_NE(reason.find(c.reason), std::string::npos) << c.name << ": " << reason;
    }
}

TEST_F(CodeSignatureTest, TheSignerMustBeTrustedForCodeSigning) {
    const struct {
        const char* leaf;
        bool with_chain;
        const char* reason;
    } cases[] = {
        {"code", false, "the signer's certificate is not trusted: unable to get local issuer"},
        {"other", true, "the signer's certificate is not trusted: "},
        {"server", true, "the signer's certificate does not allow code signing"},
        {"agreement", true, "the signer's certificate does not allow code signing"},
    };
    for (const auto& c : cases) {
        const std::string reason = failure(signed_program(c.leaf, c.with_chain));
        EXPECT_NE(reason.find(c.reason), std::string::npos) << c.leaf << ": " << reason;
    }
}

TEST_F(CodeSignatureTest, AMissingFileGivesTheSystemError) {
    // A file that cannot be opened reports its errno rather than a signature message.
    auto verified = verify_code_signature(m_scratch.path() / "missing");
    ASSERT_FALSE(verified);
    EXPECT_EQ(verified.error().code(), ENOENT);
}

TEST_F(CodeSignatureTest, TheSignerToolRefusesBadInputAndLeavesTheFile) {
    const fs::path file = m_scratch.path() / "program";
    write_file(file, "content");
    const std::string key = path_of("code", ".key");
    const std::string cert = path_of("code", ".pem");
    const struct {
        std::vector<std::string> arguments;
        int exit_code;
        const char* error;
    } cases[] = {
        {{}, 2, "usage: velqa-sign"},
        {{key, cert}, 2, "usage: velqa-sign"},
        {{key, cert, file.string(), cert, "extra"}, 2, "usage: velqa-sign"},
        {{path_of("missing", ".key"), cert, file.string()}, 1, "ERROR: cannot read"},
        {{cert, cert, file.string()}, 1, "ERROR: no private key in"},
        {{key, key, file.string()}, 1, "ERROR: no certificate in"},
        {{path_of("plain", ".key"), cert, file.string()}, 1, "does not belong to the certificate"},
        {{key, cert, file.string(), key}, 1, "ERROR: no certificate in"},
        {{key, cert, (m_scratch.path() / "missing").string()}, 1, "ERROR: cannot read"},
        {{key, cert, m_scratch.path().string()}, 1, "is no regular file"},
    };
    for (const auto& c : cases) {
        const auto result = run_program(VELQA_SIGN_TOOL, c.arguments);
        EXPECT_EQ(result.exit_code, c.exit_code) << result.err;
        EXPECT_NE(result.err.find(c.error), std::string::npos) << result.err;
        // After each refusal, the file still holds exactly what was written before.
        EXPECT_EQ(read_file(file), "content");
    }
}

}  // namespace
}  // namespace velqa::platform
