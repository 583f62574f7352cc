#include "platform/code_signature.h"

#include <gtest/gtest.h>

#include <windows.h>

#include "windows_test_support.h"

namespace velqa::platform {
namespace {

// TRUST_E_NOSIGNATURE and the other trust results are HRESULTs; as codes they are negative.
constexpr int kNoSignature = static_cast<int>(0x800B0100);

TEST(CodeSignature, AnUnsignedProgramFails) {
    auto checked = verify_code_signature(testing::probe_path());
    ASSERT_FALSE(checked);
    EXPECT_EQ(checked.error().code(), kNoSignature) << checked.error().text();
}

TEST(CodeSignature, AMissingFileFails) {
    testing::ScratchFolder scratch;
    auto checked = verify_code_signature(scratch / "Velqa Launcher.exe");
    ASSERT_FALSE(checked);
}

TEST(CodeSignature, AFileThatIsNoProgramFails) {
    testing::ScratchFolder scratch;
    testing::write_text(scratch / "Velqa Launcher.exe", "<html>error page</html>");
    EXPECT_FALSE(verify_code_signature(scratch / "Velqa Launcher.exe"));
}

}  // namespace
}  // namespace velqa::platform
