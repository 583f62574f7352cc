// Answers one request of the web view under the page's address scheme from an asset store, as
// plain data that the shell turns into its web view's response. The path is taken from the
// address (see asset_path.h) and looked up exactly; when the file is not stored, or its bytes do
// not decompress, the line "Asset `<path>` not found; fallback to <path>.html" goes to standard
// error and "<path>.html", "<path>/index.html" and "index.html" are tried in turn. An ".html"
// file is served as UTF-8 with invalid sequences replaced. Every response names the page's
// origin in Access-Control-Allow-Origin and carries no content security policy.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "assets/embedded_assets.h"

namespace velqa::assets {

struct AssetResponse {
    // 200 with the file, or 404 with no body: not even the page document could be served, and
    // the shell fails the request.
    int status;
    std::string mime_type;
    std::vector<std::pair<std::string, std::string>> headers;
    std::vector<std::uint8_t> body;
};

AssetResponse serve_asset(const EmbeddedAssets& assets, std::string_view address);

}  // namespace velqa::assets
