/*
 * Checks the Windows folder lookups: the local application data folder and the temporary files
 * folder.
 */
#include "platform/folders.h"

#include <gtest/gtest.h>

#include <windows.h>

#include "windows_test_support.h"

namespace velqa::platform {
namespace {

// Must be an existing absolute folder whose last part is "Local".
TEST(Folders, LocalAppDataIsTheKnownFolder) {
    const auto folder = local_app_data_folder();
    ASSERT_TRUE(folder);
    EXPECT_TRUE(folder->is_absolute()) << folder->string();
    EXPECT_TRUE(std::filesystem::is_directory(*folder));
    EXPECT_EQ(folder->filename(), L"Local");
}

// The returned path keeps the trailing backslash.
TEST(Folders, TemporaryFilesFolderEndsInABackslash) {
    const std::filesystem::path folder = temporary_files_folder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.native().back(), L'\\');
    EXPECT_TRUE(std::filesystem::is_directory(folder));
}

// GetTempPath2W is looked up at run time because some systems lack it. The expected value comes
// from whichever call exists, using a buffer of MAX_PATH + 1.
TEST(Folders, TemporaryFilesFolderComesFromTheNewerCallWhereTheSystemHasIt) {
    using TempPathFunction = DWORD(WINAPI*)(DWORD, LPWSTR);
    const FARPROC newer = ::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "GetTempPath2W");
    wchar_t expected[MAX_PATH + 1];
    if (newer == nullptr) {
        if (testing::running_under_wine())
            std::cout << "Wine has no GetTempPath2W: only the GetTempPathW fallback runs\n";
        ASSERT_GT(::GetTempPathW(MAX_PATH + 1, expected), 0u);
    } else {
        auto call = reinterpret_cast<TempPathFunction>(reinterpret_cast<void*>(newer));
        ASSERT_GT(call(MAX_PATH + 1, expected), 0u);
    }
    EXPECT_EQ(temporary_files_folder(), std::filesystem::path(expected));
}

}  // namespace
}  // namespace velqa::platform
