#include "url/percent_encoding.h"

#include <gtest/gtest.h>

namespace velqa::url {
namespace {

TEST(PercentEncode, EachSet) {
    struct Case {
        EncodeSet set;
        const char* input;
        const char* expected;
    };
    const Case cases[] = {
        {EncodeSet::Fragment, " \"<>`#?'{}%", "%20%22%3C%3E%60#?'{}%"},
        {EncodeSet::Query, " \"<>`#?'{}%", "%20%22%3C%3E`%23?%27{}%"},
        {EncodeSet::Path, " \"<>`#?'{}%", "%20%22%3C%3E%60%23%3F'%7B%7D%"},
        {EncodeSet::Userinfo, "/:;=@[\\]^|a", "%2F%3A%3B%3D%40%5B%5C%5D%5E%7Ca"},
        {EncodeSet::Path, "\x01\x7f\xc3\xa9~", "%01%7F%C3%A9~"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(percent_encode(c.input, c.set), c.expected) << c.input;
}

TEST(PercentDecode, KeepsWhatIsNoEscape) {
    EXPECT_EQ(percent_decode("a%20b%3a%3A"), "a b::");
    EXPECT_EQ(percent_decode("100%"), "100%");
    EXPECT_EQ(percent_decode("%zz%4"), "%zz%4");
    EXPECT_EQ(percent_decode("%e2%82%ac"), "\xe2\x82\xac");
}

}  // namespace
}  // namespace velqa::url
