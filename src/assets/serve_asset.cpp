/*
 * Maps an address to a path, then tries that path and up to three fallbacks through file_response.
 * file_response reads, converts and types one file, and yields nothing when the store cannot
 * supply it.
 */
#include "assets/serve_asset.h"

#include <array>
#include <optional>

#include "assets/asset_path.h"
#include "assets/content_type.h"
#include "assets/page_address.h"
#include "platform/console.h"
#include "text/utf8.h"

namespace velqa::assets {
namespace {

std::vector<std::pair<std::string, std::string>> response_headers() {
    return {{"Access-Control-Allow-Origin", std::string(page_origin)}};
}

std::vector<std::uint8_t> as_utf8_text(const std::vector<std::uint8_t>& bytes) {
    const std::string text = text::to_utf8_lossy(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    return {text.begin(), text.end()};
}

std::optional<AssetResponse> file_response(const EmbeddedAssets& assets, const std::string& path) {
    // The store's keys carry a leading "/", so "a/b" is looked up as "/a/b".
    std::optional<std::vector<std::uint8_t>> body = assets.read(asset_key(path));
    if (!body)
        return std::nullopt;
    // Converted before content_type, so the sniff sees the repaired bytes; only ".html", not
    // ".htm", is converted.
    if (path.ends_with(".html"))
        *body = as_utf8_text(*body);
    std::string mime_type(content_type(path, *body));
    return AssetResponse{200, std::move(mime_type), response_headers(), std::move(*body)};
}

}  // namespace

AssetResponse serve_asset(const EmbeddedAssets& assets, std::string_view address) {
    const std::string path = request_path(address);
    if (auto response = file_response(assets, path))
        return std::move(*response);

    platform::write_stderr("Asset `" + path + "` not found; fallback to " + path + ".html\n");
    const std::array<std::string, 3> fallbacks{path + ".html", path + "/index.html", "index.html"};
    for (const std::string& fallback : fallbacks) {
        if (auto response = file_response(assets, fallback))
            return std::move(*response);
    }
    return AssetResponse{404, "text/plain", response_headers(), {}};
}

}  // namespace velqa::assets
