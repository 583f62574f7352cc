#include "http/http_error.h"

#include <gtest/gtest.h>

namespace velqa::http {
namespace {

struct HttpTextCase {
    HttpError error;
    std::string text;
};

TEST(HttpError, TextHasUpToThreePieces) {
    const HttpTextCase cases[] = {
        {{HttpStage::Builder, std::nullopt, "relative URL without a base"},
         "builder error: relative URL without a base"},
        {{HttpStage::Builder, "ftp://example.org/", "URL scheme is not allowed"},
         "builder error for url (ftp://example.org/): URL scheme is not allowed"},
        {{HttpStage::Request, "http://127.0.0.1:9/pkg.zip", "connection refused"},
         "error sending request for url (http://127.0.0.1:9/pkg.zip): connection refused"},
        {{HttpStage::Redirect, "http://a.test/r10", "too many redirects"},
         "error following redirect for url (http://a.test/r10): too many redirects"},
        {{HttpStage::Body, "http://a.test/x", std::nullopt},
         "request or response body error for url (http://a.test/x)"},
        {{HttpStage::Request, "https://user:secret@a.test/p?q=1", "refused"},
         "error sending request for url (https://user:****@a.test/p?q=1): refused"},
        {{HttpStage::Request, "https://user@a.test/p", std::nullopt},
         "error sending request for url (https://user@a.test/p)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.error.text(), c.text);
}

}  // namespace
}  // namespace velqa::http
