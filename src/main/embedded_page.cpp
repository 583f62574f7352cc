/*
 * Wraps the embedded asset store as the shell's asset server: each address goes to serve_asset,
 * and only a status-200 answer is converted, with its body bytes copied into a string.
 */
#include "main/embedded_page.h"

#include "assets/serve_asset.h"

namespace velqa::app {

shell::AssetServer embedded_page_server() {
    return [](std::string_view address) -> std::optional<shell::AssetResponse> {
        assets::AssetResponse served = assets::serve_asset(assets::embedded_assets(), address);
        if (served.status != 200)
            return std::nullopt;  // not even the page document is there
        return shell::AssetResponse{std::string(served.body.begin(), served.body.end()),
                                    std::move(served.mime_type), std::move(served.headers)};
    };
}

}  // namespace velqa::app
