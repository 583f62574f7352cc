#include "platform/held_program.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <string>

#include "text/path_text.h"

#include "windows_test_support.h"

namespace velqa::platform {
namespace {

// TRUST_E_NOSIGNATURE and the other trust results are HRESULTs; as codes they are negative.
constexpr int kNoSignature = static_cast<int>(0x800B0100);
constexpr int kUntrustedRoot = static_cast<int>(0x800B0109);

const std::filesystem::path signed_fixtures = VELQA_SIGNED_FIXTURES;

// The check of a program opened for its start.
Expected<void, OsError> verify_code_signature(const std::filesystem::path& file) {
    std::string path;
    EXPECT_TRUE(text::path_to_text(file, path));
    auto program = open_program_for_start(path);
    if (!program)
        return unexpected(program.error());
    return program->verify_code_signature();
}

TEST(CodeSignature, AnUnsignedProgramFails) {
    auto checked = verify_code_signature(testing::probe_path());
    ASSERT_FALSE(checked);
    EXPECT_EQ(checked.error().code(), kNoSignature) << checked.error().text();
}

TEST(CodeSignature, AMissingFileFails) {
    testing::ScratchFolder scratch;
    auto checked = verify_code_signature(scratch / "Velqa Launcher.exe");
    ASSERT_FALSE(checked);
    EXPECT_EQ(checked.error().code(), ERROR_FILE_NOT_FOUND);
}

TEST(CodeSignature, AFileThatIsNoProgramFails) {
    testing::ScratchFolder scratch;
    testing::write_text(scratch / "Velqa Launcher.exe", "<html>error page</html>");
    EXPECT_FALSE(verify_code_signature(scratch / "Velqa Launcher.exe"));
}

TEST(CodeSignature, AnIntactSignatureOfAnAuthorityNobodyTrustsFails) {
    auto checked = verify_code_signature(signed_fixtures / "signed.exe");
    if (testing::running_under_wine()) {
        // Wine accepts any intact signature, so this case cannot be shown there; that the file's
        // signature is found and read is what remains to see.
        EXPECT_TRUE(checked) << checked.error().text();
        GTEST_SKIP() << "Wine's WinVerifyTrust accepts any intact signature: the untrusted root "
                        "cannot be shown";
    }
    ASSERT_FALSE(checked);
    EXPECT_EQ(checked.error().code(), kUntrustedRoot) << checked.error().text();
}

TEST(CodeSignature, ASignedProgramChangedAfterSigningFails) {
    auto checked = verify_code_signature(signed_fixtures / "tampered.exe");
    ASSERT_FALSE(checked);
    EXPECT_NE(checked.error().code(), kNoSignature) << checked.error().text();
}

}  // namespace
}  // namespace velqa::platform
