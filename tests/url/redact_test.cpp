#include "url/redact.h"

#include <gtest/gtest.h>

#include "url/url.h"

namespace velqa::url {
namespace {

TEST(RedactPassword, HidesThePasswordWhereTheParserFindsIt) {
    const std::pair<const char*, const char*> cases[] = {
        {"http://user:secret@example.com/pkg.zip", "http://user:****@example.com/pkg.zip"},
        {"https://:secret@example.com/", "https://:****@example.com/"},
        {"http://us@er:p@ss:w@example.com/", "http://us@er:****@example.com/"},
        {"HTTP://user:secret@example.com", "HTTP://user:****@example.com"},
        {"http://user:se\tcret@example.com/", "http://user:****@example.com/"},
        // Slashes, backslashes, tabs and line breaks behind the scheme are all passed over.
        {"http:user:secret@example.com/", "http:user:****@example.com/"},
        {"http:/user:secret@example.com/", "http:/user:****@example.com/"},
        {"http:\\\\user:secret@example.com/", "http:\\\\user:****@example.com/"},
        {"http:\t//user:secret@example.com/", "http:\t//user:****@example.com/"},
        {"http:///user:secret@example.com/", "http:///user:****@example.com/"},
        {"http::ree@m", "http::****@m"},  // found by fuzzing
        // A backslash ends the authority, as a slash does.
        {"http://user:secret@example.com\\a@b", "http://user:****@example.com\\a@b"},
    };
    for (const auto& [address, redacted] : cases) {
        EXPECT_EQ(redact_password(address), redacted) << address;
        const auto parsed = parse_url(redact_password(address));
        ASSERT_TRUE(parsed) << address;
        EXPECT_EQ(parsed->password, "****") << address;
    }
}

TEST(RedactPassword, LeavesEverythingElseAsItIs) {
    for (const char* address : {
             "http://user@example.com/",
             "http://example.com:8080/a@b:c",
             "http://example.com/?q=a:b@c",
             "http://example.com/#a:b@c",
             "http://user@example.com:8080/",
             "example.com/pkg.zip",
             "",
             "no scheme:at all",
         }) {
        EXPECT_EQ(redact_password(address), address);
    }
}

}  // namespace
}  // namespace velqa::url
