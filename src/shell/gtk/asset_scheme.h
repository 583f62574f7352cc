// The shell's address scheme on a web context: each request is answered by the asset server,
// with its content type and headers, and one it has no file for fails as not found. The scheme
// counts as secure and CORS-enabled.
#pragma once

#include <webkit2/webkit2.h>

#include "shell/asset_server.h"

namespace velqa::shell::gtk {

void serve_asset_scheme(WebKitWebContext* context, AssetServer assets);

}  // namespace velqa::shell::gtk
