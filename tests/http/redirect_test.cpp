#include "http/redirect.h"

#include <gtest/gtest.h>

namespace velqa::http {
namespace {

url::Url parsed(const char* address) {
    return *url::parse_url(address);
}

TEST(RedirectTarget, WhichAnswersAreFollowed) {
    const auto current = parsed("http://example.com/dir/pkg.zip");
    const struct {
        unsigned status;
        std::optional<std::string_view> location;
        const char* target;
    } cases[] = {
        {301, "/a", "http://example.com/a"},
        {302, "b", "http://example.com/dir/b"},
        {303, "https://other.example/", "https://other.example/"},
        {307, "//cdn.example/x", "http://cdn.example/x"},
        {308, "?v=2", "http://example.com/dir/pkg.zip?v=2"},
        {300, "/a", "-"},
        {304, "/a", "-"},
        {200, "/a", "-"},
        {302, std::nullopt, "-"},
        {302, "/\xff\xfe", "-"},
        {302, "mailto:x@example.com", "-"},
        {302, "http://", "-"},
    };
    for (const auto& c : cases) {
        const auto target = redirect_target(c.status, c.location, current);
        EXPECT_EQ(target ? target->href() : "-", c.target) << c.status;
    }
}

TEST(HeadersForRedirect, RefererAndCredentialHeaders) {
    const HeaderList sent = {
        {"Authorization", "Basic x"},       {"Cookie", "a=b"},         {"cookie2", "c"},
        {"Proxy-Authorization", "Basic y"}, {"WWW-Authenticate", "z"}, {"Referer", "http://old/"}};
    const HeaderList kept_credentials = {{"Authorization", "Basic x"},
                                         {"Cookie", "a=b"},
                                         {"cookie2", "c"},
                                         {"Proxy-Authorization", "Basic y"},
                                         {"WWW-Authenticate", "z"}};
    const struct {
        const char* from;
        const char* to;
        bool credentials_kept;
        const char* referer;
    } cases[] = {
        {"http://u:p@a.example/x?q#f", "http://a.example/y", true, "http://a.example/x?q"},
        {"http://a.example/x", "http://a.example:80/y", true, "http://a.example/x"},
        {"http://a.example/x", "https://a.example/y", false, "http://a.example/x"},
        {"http://a.example/x", "http://b.example/y", false, "http://a.example/x"},
        {"http://a.example:8080/x", "http://a.example:8081/y", false, "http://a.example:8080/x"},
        {"https://a.example/x", "http://a.example:443/y", true, nullptr},
        {"https://a.example/x", "https://a.example/y", true, "https://a.example/x"},
    };
    for (const auto& c : cases) {
        HeaderList expected = c.credentials_kept ? kept_credentials : HeaderList{};
        if (c.referer)
            expected.emplace_back("Referer", c.referer);
        EXPECT_EQ(headers_for_redirect(sent, parsed(c.from), parsed(c.to)), expected) << c.from;
    }
}

}  // namespace
}  // namespace velqa::http
