#include "http/internet_settings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "platform/registry.h"
#include "support/test_server.h"

namespace velqa::http {
namespace {

constexpr char kKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";

std::vector<std::byte> utf16_with_nul(std::u16string_view text) {
    std::vector<std::byte> bytes;
    for (const char16_t unit : std::u16string(text) + u'\0') {
        bytes.push_back(std::byte(unit & 0xFF));
        bytes.push_back(std::byte(unit >> 8));
    }
    return bytes;
}

class InternetSettingsTest : public ::testing::Test {
  protected:
    void SetUp() override { ::setenv("VELQA_PLATFORM_ROOT", testing::fresh_folder().c_str(), 1); }
    void TearDown() override { ::unsetenv("VELQA_PLATFORM_ROOT"); }

    platform::RegistryKey key() {
        auto created =
            platform::create_key_with_full_access(platform::RegistryRoot::CurrentUser, kKey);
        EXPECT_TRUE(created);
        return std::move(created->key);
    }
};

TEST_F(InternetSettingsTest, NoKeyMeansNoValues) {
    const auto settings = read_internet_settings();
    EXPECT_FALSE(settings.proxy_enable);
    EXPECT_FALSE(settings.proxy_server);
}

TEST_F(InternetSettingsTest, ReadsTheNumberAndTheText) {
    auto settings_key = key();
    const std::byte enabled[] = {std::byte{1}, std::byte{0}, std::byte{0}, std::byte{0}};
    ASSERT_TRUE(settings_key.set_value("ProxyEnable", platform::kRegDword, enabled));
    // Longer than a first guess at the buffer, with a character outside the BMP.
    const std::u16string server =
        u"http=web:80;https=secure:3128;" + std::u16string(600, u'x') + u"\U0001F600";
    ASSERT_TRUE(settings_key.set_value("ProxyServer", platform::kRegSz, utf16_with_nul(server)));

    const auto settings = read_internet_settings();
    EXPECT_EQ(settings.proxy_enable, 1u);
    EXPECT_EQ(settings.proxy_server,
              "http=web:80;https=secure:3128;" + std::string(600, 'x') + "\xf0\x9f\x98\x80");
}

TEST_F(InternetSettingsTest, ValuesOfAnotherTypeCountAsAbsent) {
    auto settings_key = key();
    ASSERT_TRUE(settings_key.set_value("ProxyEnable", platform::kRegSz, utf16_with_nul(u"1")));
    const std::byte number[] = {std::byte{1}, std::byte{0}, std::byte{0}, std::byte{0}};
    ASSERT_TRUE(settings_key.set_value("ProxyServer", platform::kRegDword, number));
    const auto settings = read_internet_settings();
    EXPECT_FALSE(settings.proxy_enable);
    EXPECT_FALSE(settings.proxy_server);
}

}  // namespace
}  // namespace velqa::http
