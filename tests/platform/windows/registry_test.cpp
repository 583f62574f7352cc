/*
 * Tests the registry wrappers on a fresh, randomly named key under the current user's Software
 * key, which TearDown deletes with its whole subtree after each test. Each test creates or opens
 * that key with create_key_with_full_access or open_key_for_reading. It may write a string value
 * from UTF-16 text and read it back with query_value, whose result is either ValueData (type and
 * size, with the bytes in the caller's buffer) or MoreData (the size needed). Failures carry an
 * error whose code is compared with Windows error numbers.
 */
#include "platform/registry.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <array>
#include <string>

#include "platform/random.h"

namespace velqa::platform {
namespace {

// Reaches one unit past size(), so it is only valid for views into NUL-terminated text; u"2.0.0"
// gives (5 + 1) * 2 = 12 bytes.
std::span<const std::byte> bytes_of(std::u16string_view text) {
    return std::as_bytes(std::span(text.data(), text.size() + 1));  // with the terminating NUL
}

// A key of its own under the current user's Software key, deleted afterwards.
class Registry : public ::testing::Test {
  protected:
    void TearDown() override {
        // Widens each char to one wchar_t, which gives the right wide path only while m_path holds
        // ASCII characters.
        const std::wstring path(m_path.begin(), m_path.end());
        ::RegDeleteTreeW(HKEY_CURRENT_USER, path.c_str());
    }
    // A random ten-character suffix keeps each test's key apart from other tests and from keys
    // left by earlier runs.
    std::string m_path = "Software\\VelqaTest\\" + random_alphanumeric(10);
};

TEST_F(Registry, CreatesOpensWritesAndReads) {
    auto created = create_key_with_full_access(RegistryRoot::CurrentUser, m_path);
    ASSERT_TRUE(created) << created.error().text();
    // The first create on the fresh random path must report CreatedNew, and the second create of
    // the same path below must report OpenedExisting.
    EXPECT_EQ(created->disposition, KeyDisposition::CreatedNew);
    ASSERT_TRUE(created->key.set_value("DisplayVersion", kRegSz, bytes_of(u"2.0.0")));

    auto again = create_key_with_full_access(RegistryRoot::CurrentUser, m_path);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->disposition, KeyDisposition::OpenedExisting);

    auto reading = open_key_for_reading(RegistryRoot::CurrentUser, m_path);
    ASSERT_TRUE(reading);
    std::array<std::byte, 64> buffer{};
    auto value = reading->query_value("displayversion", buffer);  // names ignore letter case
    ASSERT_TRUE(value);
    const auto& data = std::get<ValueData>(*value);
    EXPECT_EQ(data.type, kRegSz);
    // Two bytes per char16_t: (5 + 1) * 2 = 12.
    EXPECT_EQ(data.size, 12u);  // five code units and the NUL
    // Only the five text units are compared; the NUL stays out of the string.
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(buffer.data()), 5), u"2.0.0");
}

TEST_F(Registry, ASmallBufferGetsTheSizeNeeded) {
    auto created = create_key_with_full_access(RegistryRoot::CurrentUser, m_path);
    ASSERT_TRUE(created);
    ASSERT_TRUE(created->key.set_value("DisplayVersion", kRegSz, bytes_of(u"1.2.3-beta")));
    std::array<std::byte, 4> small{};
    // Queries twice, with a 4-byte buffer and with an empty span; both must give MoreData rather
    // than an error.
    for (const std::span<std::byte> buffer :
         {std::span<std::byte>(small), std::span<std::byte>()}) {
        auto value = created->key.query_value("DisplayVersion", buffer);
        ASSERT_TRUE(value);
        ASSERT_TRUE(std::holds_alternative<MoreData>(*value)) << buffer.size();
        // "1.2.3-beta" is ten UTF-16 units plus the NUL: 11 * 2 = 22 bytes.
        EXPECT_EQ(std::get<MoreData>(*value).size_needed, 22u);
    }
}

TEST_F(Registry, MissingKeysAndValuesAreNotFound) {
    auto key = open_key_for_reading(RegistryRoot::CurrentUser, m_path);
    // Before any create the random key does not exist, so opening it fails with
    // ERROR_FILE_NOT_FOUND.
    ASSERT_FALSE(key);
    EXPECT_EQ(key.error().code(), ERROR_FILE_NOT_FOUND);
    auto created = create_key_with_full_access(RegistryRoot::CurrentUser, m_path);
    ASSERT_TRUE(created);
    std::array<std::byte, 8> buffer{};
    auto value = created->key.query_value("DisplayVersion", buffer);
    ASSERT_FALSE(value);
    EXPECT_EQ(value.error().code(), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(bad_file_type_error(), OsError::from_code(ERROR_BAD_FILE_TYPE));
}

TEST_F(Registry, ReadsTheMachineWideUninstallKeyInTheNativeView) {
    // Reads a key outside the fixture's own, so TearDown's removal of m_path never touches it.
    auto key = open_key_for_reading(RegistryRoot::LocalMachine,
                                    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion");
    ASSERT_TRUE(key) << key.error().text();
    std::array<std::byte, 512> buffer{};
    auto value = key->query_value("ProgramFilesDir", buffer);
    ASSERT_TRUE(value) << value.error().text();
    const auto& data = std::get<ValueData>(*value);
    // The 64-bit view names the 64-bit folder, without " (x86)".
    const std::u16string folder(reinterpret_cast<const char16_t*>(buffer.data()),
                                data.size / 2 - 1);
    EXPECT_EQ(folder.find(u"(x86)"), std::u16string::npos);
}

TEST_F(Registry, ANulInANameIsRefused) {
    // The length of 10 keeps the embedded NUL, so the name is "Software", a NUL, then "x"; the
    // refusal carries no OS error code, so code() tests false.
    auto key = open_key_for_reading(RegistryRoot::CurrentUser, std::string("Software\0x", 10));
    ASSERT_FALSE(key);
    EXPECT_FALSE(key.error().code());
}

}  // namespace
}  // namespace velqa::platform
