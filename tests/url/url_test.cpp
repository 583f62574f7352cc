#include "url/url.h"

#include <gtest/gtest.h>

namespace velqa::url {
namespace {

struct Case {
    const char* input;
    const char* expected;  // the serialised address, or "!" followed by the error text
};

std::string parse_text(std::string_view input, const Url* base = nullptr) {
    auto url = parse_url(input, base);
    if (!url)
        return "!" + url.error().message;
    return url->href();
}

TEST(ParseUrl, AbsoluteAddresses) {
    const Case cases[] = {
        {"http://example.com", "http://example.com/"},
        {"https://example.com/files/pkg.zip", "https://example.com/files/pkg.zip"},
        {"  \t http://example.com/a \x01\x1f ", "http://example.com/a"},
        {"ht\ttp://exa\nmple.com/p\rath", "http://example.com/path"},
        {"HTTP://EXAMPLE.COM/Path", "http://example.com/Path"},
        {"http:\\\\example.com\\a\\b", "http://example.com/a/b"},
        {"http:example.com/a", "http://example.com/a"},
        {"http:///example.com/a", "http://example.com/a"},
        {"http://example.com/a/./b/../c", "http://example.com/a/c"},
        {"http://example.com/a/%2e%2E/b/%2e", "http://example.com/b/"},
        {"http://example.com/../..", "http://example.com/"},
        {"http://example.com/a/..", "http://example.com/"},
        {"http://example.com:80/", "http://example.com/"},
        {"https://example.com:443/", "https://example.com/"},
        {"http://example.com:443/", "http://example.com:443/"},
        {"https://example.com:80/", "https://example.com:80/"},
        {"http://example.com:/", "http://example.com/"},
        {"http://example.com:08080/", "http://example.com:8080/"},
        {"http://example.com?q", "http://example.com/?q"},
        {"http://example.com#f", "http://example.com/#f"},
        {"http://example.com/get?file=pkg.zip#part", "http://example.com/get?file=pkg.zip#part"},
        {"http://example.com/a b\"<>`{}", "http://example.com/a%20b%22%3C%3E%60%7B%7D"},
        {"http://example.com/?a b\"'<>`{}", "http://example.com/?a%20b%22%27%3C%3E`{}"},
        {"http://example.com/#a b\"'<>`#", "http://example.com/#a%20b%22'%3C%3E%60#"},
        {"http://example.com/Setup%20v2.zip", "http://example.com/Setup%20v2.zip"},
        {"http://example.com/100%", "http://example.com/100%"},
        {"http://example.com/\xc3\xa9", "http://example.com/%C3%A9"},
        {"http://user:pa ss@example.com/", "http://user:pa%20ss@example.com/"},
        {"http://us@er:p@ss:w@example.com/", "http://us%40er:p%40ss%3Aw@example.com/"},
        {"http://user@example.com/", "http://user@example.com/"},
        {"http://:secret@example.com/", "http://:secret@example.com/"},
        {"http://@example.com/", "http://example.com/"},
        {"http://Ex%41mple.com/", "http://example.com/"},
        {"http://b\xc3\xbc"
         "cher.example/",
         "http://xn--bcher-kva.example/"},
        {"http://\xef\xbc\xa1.com/", "http://a.com/"},
        {"http://127.0.0.1/", "http://127.0.0.1/"},
        {"http://0x7f.1/", "http://127.0.0.1/"},
        {"http://0177.0.0.1/", "http://127.0.0.1/"},
        {"http://2130706433/", "http://127.0.0.1/"},
        {"http://127.1/", "http://127.0.0.1/"},
        {"http://127.0.0.1./", "http://127.0.0.1/"},
        {"http://192.168.257/", "http://192.168.1.1/"},
        {"http://[::1]:8080/", "http://[::1]:8080/"},
        {"http://[0:0:0:0:0:0:0:1]/", "http://[::1]/"},
        {"http://[2001:DB8:0:0:1:0:0:1]/", "http://[2001:db8::1:0:0:1]/"},
        {"http://[1:0:0:2:0:0:0:3]/", "http://[1:0:0:2::3]/"},
        {"http://[::ffff:192.168.0.1]/", "http://[::ffff:c0a8:1]/"},
        {"http://[1::]/", "http://[1::]/"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parse_text(c.input), c.expected) << c.input;
}

TEST(ParseUrl, Failures) {
    const Case cases[] = {
        {"", "!relative URL without a base"},
        {"example.com/pkg.zip", "!relative URL without a base"},
        {"/pkg.zip", "!relative URL without a base"},
        {"ftp://example.com/pkg.zip", "!URL scheme is not allowed"},
        {"file:///C:/pkg.zip", "!URL scheme is not allowed"},
        {"localhost:8080", "!URL scheme is not allowed"},
        {"mailto:someone@example.com", "!URL scheme is not allowed"},
        {"http://", "!empty host"},
        {"http:///", "!empty host"},
        {"https://user@/", "!empty host"},
        {"http://:80/", "!empty host"},
        {"http://example.com:65536/", "!invalid port number"},
        {"http://example.com:8o/", "!invalid port number"},
        {"http://exa mple.com/", "!invalid domain character"},
        {"http://exa%20mple.com/", "!invalid domain character"},
        {"http://example.com%2F/", "!invalid domain character"},
        {"http://256.0.0.1/", "!invalid IPv4 address"},
        {"http://1.2.3.4.5/", "!invalid IPv4 address"},
        {"http://0x100000000/", "!invalid IPv4 address"},
        {"http://1.2.3.09/", "!invalid IPv4 address"},
        {"http://example.0x/", "!invalid IPv4 address"},
        {"http://[::1/", "!invalid IPv6 address"},
        {"http://[1:2:3:4:5:6:7:8:9]/", "!invalid IPv6 address"},
        {"http://[1::2::3]/", "!invalid IPv6 address"},
        {"http://[::1.2.3.256]/", "!invalid IPv6 address"},
        {"http://[g::]/", "!invalid IPv6 address"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parse_text(c.input), c.expected) << c.input;
}

TEST(ParseUrl, InvalidInternationalNameFails) {
    const auto url = parse_url(
        "http://\xe2\x80\xae"
        "bad\xf0\x9f\x98\x80"
        ".example/");
    ASSERT_FALSE(url);
    EXPECT_NE(url.error().message.find("invalid international domain name"), std::string::npos);
}

TEST(ParseUrl, ReferencesAgainstABase) {
    const auto base = parse_url("https://user:pw@example.com:8443/dir/file.zip?q=1#f");
    ASSERT_TRUE(base);
    const Case cases[] = {
        {"/releases/pkg-1.2.zip", "https://user:pw@example.com:8443/releases/pkg-1.2.zip"},
        {"pkg-1.2.zip", "https://user:pw@example.com:8443/dir/pkg-1.2.zip"},
        {"../up.zip", "https://user:pw@example.com:8443/up.zip"},
        {"./", "https://user:pw@example.com:8443/dir/"},
        {"?r=2", "https://user:pw@example.com:8443/dir/file.zip?r=2"},
        {"#g", "https://user:pw@example.com:8443/dir/file.zip?q=1#g"},
        {"", "https://user:pw@example.com:8443/dir/file.zip?q=1"},
        {"//other.example/x", "https://other.example/x"},
        {"\\\\other.example\\x", "https://other.example/x"},
        {"\\x", "https://user:pw@example.com:8443/x"},
        {"https:x.zip", "https://user:pw@example.com:8443/dir/x.zip"},
        {"https://other.example", "https://other.example/"},
        {"http://other.example/a", "http://other.example/a"},
        {"http:x", "http://x/"},
        {"ftp://other.example/", "!URL scheme is not allowed"},
        {"//:99", "!empty host"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parse_text(c.input, &*base), c.expected) << c.input;
}

TEST(ParseUrl, Parts) {
    const auto url = parse_url("https://u%41:p%40@[::1]:8443/a/b?x=1#frag");
    ASSERT_TRUE(url);
    EXPECT_EQ(url->username, "u%41");
    EXPECT_EQ(url->password, "p%40");
    EXPECT_EQ(url->host, "[::1]");
    EXPECT_EQ(url->host_name(), "::1");
    EXPECT_EQ(url->port_or_default(), 8443);
    EXPECT_EQ(url->authority(), "[::1]:8443");
    EXPECT_EQ(url->request_target(), "/a/b?x=1");
    EXPECT_EQ(url->without_credentials(), "https://[::1]:8443/a/b?x=1");

    const auto plain = parse_url("http://example.com");
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->port_or_default(), 80);
    EXPECT_EQ(plain->authority(), "example.com");
    EXPECT_EQ(plain->request_target(), "/");
}

}  // namespace
}  // namespace velqa::url
