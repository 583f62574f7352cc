// The proxy values of the current user's Internet settings, seeded in the system's registry
// (under Wine, its own) and read back by the client's reader; the values that were there before
// are put back afterwards.
#include "http/internet_settings.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace velqa::http {
namespace {

// Registry key under HKEY_CURRENT_USER whose two values in kNames each test saves, overwrites and
// restores.
constexpr wchar_t kKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";
constexpr const wchar_t* kNames[] = {L"ProxyEnable", L"ProxyServer"};

struct StoredValue {
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
};

// Reads in two calls: the first, without a buffer, reports the size and the second fills the
// buffer. A missing value gives nullopt, and so does one that grew between the calls.
std::optional<StoredValue> read_value(const wchar_t* name) {
    StoredValue value;
    DWORD size = 0;
    // RRF_RT_ANY accepts any type, and RRF_NOEXPAND keeps expandable text as stored so it can be
    // written back unchanged.
    if (::RegGetValueW(HKEY_CURRENT_USER, kKey, name, RRF_RT_ANY | RRF_NOEXPAND, &value.type,
                       nullptr, &size) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    value.data.resize(size);
    if (::RegGetValueW(HKEY_CURRENT_USER, kKey, name, RRF_RT_ANY | RRF_NOEXPAND, &value.type,
                       value.data.data(), &size) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    // Trims to the size the second call reported.
    value.data.resize(size);
    return value;
}

void write_value(const wchar_t* name, const std::optional<StoredValue>& value) {
    // nullopt stands for an absent value, so it is deleted; the result of the delete is not
    // checked.
    if (!value) {
        ::RegDeleteKeyValueW(HKEY_CURRENT_USER, kKey, name);
        return;
    }
    // A failed ASSERT inside a void helper returns from this function only, and the test goes on.
    ASSERT_EQ(::RegSetKeyValueW(HKEY_CURRENT_USER, kKey, name, value->type, value->data.data(),
                                static_cast<DWORD>(value->data.size())),
              ERROR_SUCCESS);
}

StoredValue number(DWORD value) {
    const auto* bytes = reinterpret_cast<const BYTE*>(&value);
    // Stores the DWORD's bytes in memory order, so 1 becomes 01 00 00 00 on little-endian Windows.
    return {REG_DWORD, std::vector<BYTE>(bytes, bytes + sizeof value)};
}

StoredValue text(const std::wstring& value) {
    const auto* bytes = reinterpret_cast<const BYTE*>(value.c_str());
    // Counts the terminating null: L"1" gives two wide characters, four bytes.
    return {REG_SZ, std::vector<BYTE>(bytes, bytes + (value.size() + 1) * sizeof(wchar_t))};
}

class SystemInternetSettings : public ::testing::Test {
  protected:
    // Saves both values, or their absence, so TearDown can put them back even after a failed
    // check.
    void SetUp() override {
        for (std::size_t i = 0; i < std::size(kNames); ++i)
            m_saved[i] = read_value(kNames[i]);
    }
    void TearDown() override {
        for (std::size_t i = 0; i < std::size(kNames); ++i)
            write_value(kNames[i], m_saved[i]);
    }

    // Indexed like kNames; nullopt means the value was absent before the test.
    std::optional<StoredValue> m_saved[std::size(kNames)];
};

struct SeededCase {
    const char* name;
    std::optional<StoredValue> proxy_enable;
    std::optional<StoredValue> proxy_server;
    std::optional<std::uint32_t> expected_enable;
    std::optional<std::string> expected_server;
    const char* http_proxy;  // the proxy for http addresses, or nullptr for none
    const char* https_proxy;
};

TEST_F(SystemInternetSettings, SeededValuesAreReadBackAndNameTheProxies) {
    // 600 'x' characters plus one character outside the BMP, which is two UTF-16 units and four
    // UTF-8 bytes.
    const std::wstring long_text = std::wstring(600, L'x') + L"\U0001F600";
    // With web.test:80 the expected proxy drops the port, since 80 is the http default; values of
    // the wrong type read as absent.
    const SeededCase cases[] = {
        {"one proxy for both schemes", number(1), text(L"proxy.test:3128"), 1u, "proxy.test:3128",
         "http://proxy.test:3128/", "http://proxy.test:3128/"},
        {"one list entry per scheme", number(1), text(L"http=web.test:80;https=secure.test:3128"),
         1u, "http=web.test:80;https=secure.test:3128", "http://web.test/",
         "http://secure.test:3128/"},
        {"switched off", number(0), text(L"proxy.test:3128"), 0u, "proxy.test:3128", nullptr,
         nullptr},
        {"neither value", std::nullopt, std::nullopt, std::nullopt, std::nullopt, nullptr, nullptr},
        {"values of another type", text(L"1"), number(1), std::nullopt, std::nullopt, nullptr,
         nullptr},
        // Longer than a first guess at the buffer, with a character outside the BMP.
        {"a long text", number(0), text(long_text), 0u, std::string(600, 'x') + "\xf0\x9f\x98\x80",
         nullptr, nullptr},
    };
    const auto no_environment = [](const char*) -> std::optional<std::string> {
        return std::nullopt;
    };
    for (const auto& seeded : cases) {
        SCOPED_TRACE(seeded.name);
        // Writing nullopt deletes the value, so each case starts from exactly its seeded state,
        // whatever the case before left.
        write_value(L"ProxyEnable", seeded.proxy_enable);
        write_value(L"ProxyServer", seeded.proxy_server);

        const InternetSettings settings = read_internet_settings();
        EXPECT_EQ(settings.proxy_enable, seeded.expected_enable);
        EXPECT_EQ(settings.proxy_server, seeded.expected_server);

        // With no environment variables, the proxies come from the registry reader alone.
        const ProxySettings proxies = read_proxy_settings(no_environment, read_internet_settings);
        const auto shown = [](const std::optional<url::Url>& proxy) {
            return proxy ? proxy->href() : std::string();
        };
        // An empty string stands for no proxy, matching a nullptr expectation.
        EXPECT_EQ(shown(proxies.servers.http), seeded.http_proxy ? seeded.http_proxy : "");
        EXPECT_EQ(shown(proxies.servers.https), seeded.https_proxy ? seeded.https_proxy : "");
    }
}

}  // namespace
}  // namespace velqa::http
