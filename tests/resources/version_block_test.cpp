// The version block reads back as the file manager's properties page reads it: the fixed part,
// one translation (no language, the Unicode code page) and the four strings filed under it.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "program_file.h"

namespace velqa::resources::testing {
namespace {

// Packs two 16-bit halves into one DWORD, high half first: words(1, 0) is 1 << 16 | 0 = 0x00010000
// and words(0, 1) is 1, so the MS and LS pairs below read as version 0.1.1.0.
constexpr DWORD words(WORD high, WORD low) {
    return DWORD{high} << 16 | low;
}

// Loads the program's whole version block before each test; value and value_as then look inside
// that copy.
class VersionBlock : public ::testing::Test {
  protected:
    void SetUp() override {
        DWORD ignored = 0;
        const DWORD size = ::GetFileVersionInfoSizeW(kProgramPath, &ignored);
        // A size of zero means the block could not be found or read; a fatal failure in SetUp
        // keeps gtest from running the test body against an empty buffer.
        ASSERT_NE(size, 0u) << "GetFileVersionInfoSizeW failed with " << ::GetLastError();
        m_block.resize(size);
        ASSERT_TRUE(::GetFileVersionInfoW(kProgramPath, 0, size, m_block.data()))
            << "GetFileVersionInfoW failed with " << ::GetLastError();
    }

    // The value under `path` with its length as VerQueryValueW gives it (bytes for binary
    // values, characters for strings); empty when the block has no such value.
    std::span<const std::byte> value(const std::wstring& path) {
        void* data = nullptr;
        UINT length = 0;
        if (!::VerQueryValueW(m_block.data(), path.c_str(), &data, &length) || data == nullptr) {
            return {};
        }
        // VerQueryValueW points into m_block, so the span stays valid only while m_block is
        // neither resized nor destroyed.
        return {static_cast<const std::byte*>(data), length};
    }

    template <typename T>
    T value_as(const std::wstring& path) {
        const auto bytes = value(path);
        T result{};
        // A missing or wrongly sized value fails the test, but only the bytes that fit are copied,
        // so the rest of result stays zero-filled.
        EXPECT_EQ(bytes.size(), sizeof result) << "size of the value";
        std::memcpy(&result, bytes.data(), std::min(bytes.size(), sizeof result));
        return result;
    }

  private:
    std::vector<std::byte> m_block;
};

TEST_F(VersionBlock, FixedPartIsVersion0110OfAnApplicationForWindowsNt) {
    // The root path "\\" names the fixed VS_FIXEDFILEINFO part of the block.
    const auto fixed = value_as<VS_FIXEDFILEINFO>(L"\\");
    const struct {
        const char* field;
        DWORD actual;
        DWORD expected;
    } cases[] = {
        {"dwSignature", fixed.dwSignature, VS_FFI_SIGNATURE},
        {"dwFileVersionMS", fixed.dwFileVersionMS, words(0, 1)},
        {"dwFileVersionLS", fixed.dwFileVersionLS, words(1, 0)},
        {"dwProductVersionMS", fixed.dwProductVersionMS, words(0, 1)},
        {"dwProductVersionLS", fixed.dwProductVersionLS, words(1, 0)},
        {"dwFileFlags", fixed.dwFileFlags, 0},
        {"dwFileOS", fixed.dwFileOS, VOS_NT_WINDOWS32},
        {"dwFileType", fixed.dwFileType, VFT_APP},
        {"dwFileSubtype", fixed.dwFileSubtype, VFT2_UNKNOWN},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.actual, c.expected) << c.field;
    }
}

TEST_F(VersionBlock, HasOneTranslationNeutralLanguageUnicode) {
    struct Translation {
        WORD language;
        WORD code_page;
    };
    const auto translation = value_as<Translation>(L"\\VarFileInfo\\Translation");
    EXPECT_EQ(translation.language, MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL));
    EXPECT_EQ(translation.code_page, 1200);  // UTF-16 little-endian
}

TEST_F(VersionBlock, StringsUnderTheTranslationNameTheProductAndItsVersion) {
    const struct {
        const wchar_t* name;
        const wchar_t* expected;
    } cases[] = {
        {L"ProductName", L"Velqa Launcher Updater"},
        {L"FileDescription", L"Velqa Launcher Updater"},
        {L"FileVersion", L"0.1.1"},
        {L"ProductVersion", L"0.1.1"},
    };
    for (const auto& c : cases) {
        const std::wstring name{c.name};
        // The names are ASCII, so turning each wide unit into one char keeps them readable in the
        // trace.
        SCOPED_TRACE(std::string(name.begin(), name.end()));
        // The key joins the translation's language and code page as eight hex digits: language
        // 0000, then 04b0, which is the code page 1200 checked in the previous test.
        const auto found = value(L"\\StringFileInfo\\000004b0\\" + name);
        ASSERT_FALSE(found.empty()) << "no such string";
        // The length may count the terminating NUL.
        std::wstring_view text{reinterpret_cast<const wchar_t*>(found.data()), found.size()};
        // With no NUL in the value, find returns npos and substr keeps the whole view.
        text = text.substr(0, text.find(L'\0'));
        EXPECT_EQ(std::wstring(text), std::wstring(c.expected));
    }
}

}  // namespace
}  // namespace velqa::resources::testing
