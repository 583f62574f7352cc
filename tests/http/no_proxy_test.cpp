#include "http/no_proxy.h"

#include <gtest/gtest.h>

namespace velqa::http {
namespace {

TEST(NoProxy, Matches) {
    const struct {
        const char* list;
        const char* host;
        bool bypassed;
    } cases[] = {
        {"", "example.com", false},
        {"*", "example.com", true},
        {"*", "[::1]", true},
        {"example.com", "example.com", true},
        {"example.com", "www.example.com", true},
        {"example.com", "badexample.com", false},
        {".example.com", "example.com", true},
        {".example.com", "a.b.example.com", true},
        {"Example.COM", "example.com", true},
        {" other.org , example.com ", "example.com", true},
        {"other.org,,", "example.com", false},
        {"127.0.0.1", "127.0.0.1", true},
        {"127.0.0.1", "127.0.0.2", false},
        {"127.0.0.0/8", "127.200.0.1", true},
        {"192.168.0.0/16", "192.169.0.1", false},
        {"::1", "[::1]", true},
        {"[::1]", "[::1]", true},
        {"fd00::/8", "[fd12::1]", true},
        {"fd00::/8", "[fe80::1]", false},
        {"10.0.0.0/8", "ten.example", false},
        {"localhost", "127.0.0.1", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NoProxy::parse(c.list).matches(c.host), c.bypassed) << c.list << " / " << c.host;
    }
}

}  // namespace
}  // namespace velqa::http
