#include "http/proxy_settings.h"

#include <gtest/gtest.h>

#include "support/fetch.h"

namespace velqa::http {
namespace {

using testing::Environment;

ProxySettings read(const Environment& environment, InternetSettings stored = {}) {
    return testing::settings_from(environment, std::move(stored));
}

std::string shown(const std::optional<url::Url>& address) {
    return address ? address->href() : "-";
}

TEST(ReadProxySettings, FromTheEnvironment) {
    const struct {
        Environment environment;
        const char* http;
        const char* https;
    } cases[] = {
        {{}, "-", "-"},
        {{{"HTTP_PROXY", "proxy:3128"}}, "http://proxy:3128/", "-"},
        {{{"http_proxy", "http://lower:1"}}, "http://lower:1/", "-"},
        {{{"HTTP_PROXY", "http://upper:1"}, {"http_proxy", "http://lower:1"}},
         "http://upper:1/",
         "-"},
        {{{"HTTP_PROXY", ""}, {"http_proxy", "http://lower:1"}}, "http://lower:1/", "-"},
        {{{"HTTP_PROXY", "socks5://s:1"}, {"http_proxy", "http://lower:1"}},
         "http://lower:1/",
         "-"},
        {{{"HTTP_PROXY", "http://"}, {"http_proxy", "lower:1"}}, "http://lower:1/", "-"},
        {{{"HTTPS_PROXY", "https://secure:443"}}, "-", "https://secure/"},
        {{{"https_proxy", "u:p@p:8080"}}, "-", "http://u:p@p:8080/"},
        {{{"HTTPS_PROXY", "ftp://x"}, {"https_proxy", "p:1"}}, "-", "http://p:1/"},
        {{{"HTTP_PROXY", "a:1"}, {"REQUEST_METHOD", "GET"}}, "-", "-"},
        {{{"http_proxy", "a:1"}, {"HTTPS_PROXY", "b:2"}, {"REQUEST_METHOD", ""}},
         "-",
         "http://b:2/"},
    };
    for (const auto& c : cases) {
        const auto settings = read(c.environment, {1, "stored:1"});
        if (std::string(c.http) == "-" && std::string(c.https) == "-")
            continue;  // see below
        EXPECT_EQ(shown(settings.servers.http), c.http);
        EXPECT_EQ(shown(settings.servers.https), c.https);
    }
    for (const auto& c : cases) {
        const auto settings = read(c.environment);
        EXPECT_EQ(shown(settings.servers.http), c.http);
        EXPECT_EQ(shown(settings.servers.https), c.https);
    }
}

TEST(ReadProxySettings, TheStoredSettingsOnlyWhenTheEnvironmentNamesNoProxy) {
    const struct {
        Environment environment;
        InternetSettings stored;
        const char* http;
        const char* https;
    } cases[] = {
        {{}, {1, "stored:8080"}, "http://stored:8080/", "http://stored:8080/"},
        {{}, {0, "stored:8080"}, "-", "-"},
        {{}, {std::nullopt, "stored:8080"}, "-", "-"},
        {{}, {1, std::nullopt}, "-", "-"},
        {{{"HTTPS_PROXY", "env:1"}}, {1, "stored:8080"}, "-", "http://env:1/"},
        {{{"HTTP_PROXY", "a:1"}, {"REQUEST_METHOD", "GET"}},
         {1, "stored:8080"},
         "http://stored:8080/",
         "http://stored:8080/"},
        {{{"HTTP_PROXY", "not a proxy"}},
         {1, "stored:8080"},
         "http://stored:8080/",
         "http://stored:8080/"},
    };
    for (const auto& c : cases) {
        const auto settings = read(c.environment, c.stored);
        EXPECT_EQ(shown(settings.servers.http), c.http);
        EXPECT_EQ(shown(settings.servers.https), c.https);
    }
}

TEST(ParseProxyServerValue, SingleProxiesAndLists) {
    const struct {
        const char* value;
        const char* http;
        const char* https;
    } cases[] = {
        {"proxy:8080", "http://proxy:8080/", "http://proxy:8080/"},
        {"http://proxy:8080", "http://proxy:8080/", "-"},
        {"https://proxy:8443", "-", "https://proxy:8443/"},
        {"http=web:80;https=secure:3128", "http://web/", "http://secure:3128/"},
        {"https=https://secure:3128", "-", "https://secure:3128/"},
        {"ftp=files:21;http=web:81", "http://web:81/", "-"},
        {"http=web:80;broken", "-", "-"},
        {"http=web:80;https=", "-", "-"},
        {"http=a=b", "-", "-"},
        {"=web:80", "-", "-"},
        {"http=web:80;", "-", "-"},
        {"", "-", "-"},
        {"socks=s:1080", "-", "-"},
    };
    for (const auto& c : cases) {
        const auto servers = parse_proxy_server_value(c.value);
        EXPECT_EQ(shown(servers.http), c.http) << c.value;
        EXPECT_EQ(shown(servers.https), c.https) << c.value;
    }
}

TEST(ProxyFor, ChoosesBySchemeAndBypassList) {
    const auto settings = read({{"HTTP_PROXY", "web:1"},
                                {"HTTPS_PROXY", "secure:2"},
                                {"no_proxy", ".internal.example, 10.0.0.0/8"}});
    const struct {
        const char* address;
        const char* proxy;
    } cases[] = {
        {"http://example.com/", "http://web:1/"},
        {"https://example.com/", "http://secure:2/"},
        {"https://a.internal.example/", "-"},
        {"http://internal.example/", "-"},
        {"http://10.1.2.3/", "-"},
        {"http://11.1.2.3/", "http://web:1/"},
    };
    for (const auto& c : cases) {
        const auto* proxy = settings.proxy_for(*url::parse_url(c.address));
        EXPECT_EQ(proxy ? proxy->href() : "-", c.proxy) << c.address;
    }
}

}  // namespace
}  // namespace velqa::http
