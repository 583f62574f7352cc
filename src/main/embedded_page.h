// The window's pages: every address under the shell's scheme answered from the embedded assets.
#pragma once

#include "shell/asset_server.h"

namespace velqa::app {

shell::AssetServer embedded_page_server();

}  // namespace velqa::app
