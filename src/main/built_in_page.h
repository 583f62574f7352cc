// A minimal waiting page that answers every address, standing in until the embedded asset store
// serves the real page. It carries the drag region and asks once to centre the window.
#pragma once

#include "shell/asset_server.h"

namespace velqa::app {

shell::AssetServer built_in_page_server();

}  // namespace velqa::app
