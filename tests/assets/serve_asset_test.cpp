#include "assets/serve_asset.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "assets/asset_path.h"
#include "test_store.h"

namespace velqa::assets {
namespace {

using testing::bytes_of;
using testing::compressed;
using testing::dist_file;
using testing::TestStore;

const std::vector<std::pair<std::string, std::string>> kHeaders{
    {"Access-Control-Allow-Origin", "kiosk://localhost"}};

struct Served {
    AssetResponse response;
    std::string error_output;
};

Served serve_capturing_stderr(const EmbeddedAssets& store, const std::string& address) {
    ::testing::internal::CaptureStderr();
    AssetResponse response = serve_asset(store, address);
    return {std::move(response), ::testing::internal::GetCapturedStderr()};
}

std::string fallback_line(const std::string& path) {
    return "Asset `" + path + "` not found; fallback to " + path + ".html\n";
}

void expect_no_policy_and_the_origin(const AssetResponse& response, const std::string& address) {
    EXPECT_EQ(response.headers, kHeaders) << address;
    for (const auto& [name, value] : response.headers) {
        EXPECT_NE(name, "Content-Security-Policy") << address;
    }
}

struct PageCase {
    std::string address;
    std::string file;  // below dist/
    std::string mime_type;
    std::string error_output;
};

TEST(ServeAsset, AnswersThePageAddressesFromTheBuiltInStore) {
    const std::string js = "text/javascript";
    const std::string svg = "image/svg+xml";
    const std::vector<PageCase> cases{
        {"kiosk://localhost/", "index.html", "text/html", ""},
        {"kiosk://localhost", "index.html", "text/html", ""},
        {"kiosk://localhost/index.html", "index.html", "text/html", ""},
        {"kiosk://localhost/index.html?lang=de&x=/y", "index.html", "text/html", ""},
        {"kiosk://localhost/index.html#app", "index.html", "text/html", ""},
        {"kiosk://localhost/?query", "index.html", "text/html", ""},
        {"/index.html", "index.html", "text/html", ""},
        {"kiosk://localhost/assets/index.56284449.js", "assets/index.56284449.js", js, ""},
        {"kiosk://localhost/assets/index.44e5dd7f.css", "assets/index.44e5dd7f.css", "text/css",
         ""},
        {"kiosk://localhost/assets/velqa_logo_text.c16ed58c.svg",
         "assets/velqa_logo_text.c16ed58c.svg", svg, ""},
        {"kiosk://localhost/vite.svg", "vite.svg", svg, ""},
        {"kiosk://localhost/kiosk.svg", "kiosk.svg", svg, ""},
        {"kiosk://localhost/%61ssets/index%2E56284449.js", "assets/index.56284449.js", js, ""},
        {"kiosk://localhost/assets%2findex.56284449.js", "assets/index.56284449.js", js, ""},
        {"kiosk://localhost/assets%5Cindex.56284449.js", "assets/index.56284449.js", js, ""},
        {"kiosk://localhost/assets\\index.56284449.js", "assets/index.56284449.js", js, ""},
        {"kiosk://localhost/assets//index.56284449.js", "assets/index.56284449.js", js, ""},
        {"kiosk://localhost/vite.svg/", "vite.svg", svg, ""},
        {"kiosk://localhost/index.html/", "index.html", "text/html", ""},
        {"kiosk://localhost/missing/page?x#y", "index.html", "text/html",
         fallback_line("missing/page")},
        {"kiosk://localhost/Index.html", "index.html", "text/html", fallback_line("Index.html")},
        {"kiosk://localhost/index", "index.html", "text/html", fallback_line("index")},
        {"kiosk://localhost/assets", "index.html", "text/html", fallback_line("assets")},
        {"kiosk://localhost/50%25", "index.html", "text/html", fallback_line("50%")},
    };
    for (const PageCase& c : cases) {
        const Served served = serve_capturing_stderr(embedded_assets(), c.address);
        EXPECT_EQ(served.response.status, 200) << c.address;
        EXPECT_EQ(served.response.mime_type, c.mime_type) << c.address;
        EXPECT_EQ(served.response.body, dist_file(c.file)) << c.address;
        EXPECT_EQ(served.error_output, c.error_output) << c.address;
        expect_no_policy_and_the_origin(served.response, c.address);
    }
}

struct StoreCase {
    std::string address;
    int status;
    std::string body;
    std::string mime_type;
    std::string error_output;
};

// Damaged files count as missing and take the same fallbacks; ".html" text is made valid UTF-8;
// the content decides the type unless the name ends in ".svg".
TEST(ServeAsset, TreatsUndecodableFilesAsMissing) {
    std::vector<std::uint8_t> trailing = compressed("whole stream, then junk");
    trailing.push_back('!');
    std::vector<std::uint8_t> cut = compressed(std::string(5000, 'c'));
    cut.resize(cut.size() / 2);
    const TestStore test_store({
        {"/index.html", compressed("<!DOCTYPE html><p>page</p>")},
        {"/broken", bytes_of("no brotli here")},
        {"/broken.html", compressed("<p>broken, as html</p>")},
        {"/cut", cut},
        {"/cut/index.html", compressed("<p>cut, its folder</p>")},
        {"/bad.html", bytes_of("\x01\x02\x03")},
        {"/trailing", trailing},
        {"/latin.html", compressed("caf\xE9 \xC3\xA9")},
        {"/latin.txt", compressed("caf\xE9")},
        {"/page", compressed("  <!doctype HTML><p>no extension</p>")},
        {"/script.js", compressed("<html>looks like a page</html>")},
        {"/drawing.svg", compressed("<html>svg by its name</html>")},
        {"/style.css", compressed("p{}")},
    });
    const std::string html = "text/html";
    const std::vector<StoreCase> cases{
        {"/broken", 200, "<p>broken, as html</p>", html, fallback_line("broken")},
        {"/cut", 200, "<p>cut, its folder</p>", html, fallback_line("cut")},
        {"/bad.html", 200, "<!DOCTYPE html><p>page</p>", html, fallback_line("bad.html")},
        {"/trailing", 200, "<!DOCTYPE html><p>page</p>", html, fallback_line("trailing")},
        {"/latin.html", 200, "caf\xEF\xBF\xBD \xC3\xA9", html, ""},
        {"/latin.txt", 200, "caf\xE9", "application/octet-stream", ""},
        {"/latin", 200, "caf\xEF\xBF\xBD \xC3\xA9", html, fallback_line("latin")},
        {"/page", 200, "  <!doctype HTML><p>no extension</p>", html, ""},
        {"/script.js", 200, "<html>looks like a page</html>", html, ""},
        {"/drawing.svg", 200, "<html>svg by its name</html>", "image/svg+xml", ""},
        {"/style.css", 200, "p{}", "text/css", ""},
    };
    for (const StoreCase& c : cases) {
        const Served served = serve_capturing_stderr(test_store.store(), c.address);
        EXPECT_EQ(served.response.status, c.status) << c.address;
        EXPECT_EQ(served.response.body, bytes_of(c.body)) << c.address;
        EXPECT_EQ(served.response.mime_type, c.mime_type) << c.address;
        EXPECT_EQ(served.error_output, c.error_output) << c.address;
        expect_no_policy_and_the_origin(served.response, c.address);
    }
}

TEST(ServeAsset, FailsTheRequestWhenThePageDocumentCannotBeServed) {
    for (auto index : {bytes_of("damaged"), std::vector<std::uint8_t>{}}) {
        std::vector<testing::TestEntry> entries{{"/vite.svg", compressed("<svg/>")}};
        if (!index.empty())
            entries.push_back({"/index.html", index});
        const TestStore test_store(entries);
        for (const std::string address : {"kiosk://localhost/", "kiosk://localhost/elsewhere"}) {
            const Served served = serve_capturing_stderr(test_store.store(), address);
            EXPECT_EQ(served.response.status, 404) << address;
            EXPECT_TRUE(served.response.body.empty()) << address;
            const std::string path = address.ends_with('/') ? "index.html" : "elsewhere";
            EXPECT_EQ(served.error_output, fallback_line(path)) << address;
            expect_no_policy_and_the_origin(served.response, address);
        }
    }
}

TEST(AssetPath, TakesThePathOfTheAddress) {
    const std::vector<std::pair<std::string, std::string>> cases{
        {"kiosk://localhost/", "index.html"},
        {"kiosk://localhost", "index.html"},
        {"kiosk://localhost?x", "index.html"},
        {"", "index.html"},
        {"/", "index.html"},
        {"/a/b/", "a/b"},
        {"/a/b//", "a/b/"},
        {"/a%20b%2Fc", "a b/c"},
        {"/100%", "100%"},
        {"/%4", "%4"},
        {"/%zz%41", "%zzA"},
        {"/a?b#c", "a"},
        {"/a#b?c", "a"},
        {"/a%3Fb", "a?b"},
        {"kiosk://localhost/x\\y", "x\\y"},
        {"other://host:8/p/q", "p/q"},
    };
    for (const auto& [address, path] : cases)
        EXPECT_EQ(request_path(address), path) << address;
}

TEST(AssetPath, FormsTheKeyFromTheParts) {
    const std::vector<std::pair<std::string, std::string>> cases{
        {"index.html", "/index.html"}, {"a/b", "/a/b"}, {"a\\b", "/a/b"},
        {"a\\/b//c\\", "/a/b/c"},      {"/a", "/a"},    {"", "/"},
    };
    for (const auto& [path, key] : cases)
        EXPECT_EQ(asset_key(path), key) << path;
}

}  // namespace
}  // namespace velqa::assets
