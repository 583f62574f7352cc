#include "http/basic_credentials.h"

#include <gtest/gtest.h>

namespace velqa::http {
namespace {

TEST(Base64, Rfc4648Vectors) {
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {"\xff\xfe", "//4="},
    };
    for (const auto& [input, output] : cases)
        EXPECT_EQ(base64_encode(input), output);
}

TEST(BasicCredentials, FromTheAddress) {
    const std::pair<const char*, const char*> cases[] = {
        {"http://example.com/", nullptr},
        {"http://Aladdin:open%20sesame@example.com/", "Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ=="},
        {"http://user@example.com/", "Basic dXNlcjo="},
        {"http://:pw@example.com/", "Basic OnB3"},
        {"http://us%3Aer:p%40ss@example.com/", "Basic dXM6ZXI6cEBzcw=="},
        {"http://%C3%A9:x@example.com/", "Basic w6k6eA=="},
    };
    for (const auto& [address, header] : cases) {
        const auto credentials = basic_credentials(*url::parse_url(address));
        EXPECT_EQ(credentials.value_or("-"), header ? header : "-") << address;
    }
}

}  // namespace
}  // namespace velqa::http
