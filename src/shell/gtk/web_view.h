// The window's web view: its data folder, the shell's address scheme answered by the asset
// server, the page scripts, the page-request channel, no context menu, no navigation away from
// the shell's own origin, and dropped files taken by the shell when the window record says so.
#pragma once

#include <webkit2/webkit2.h>

#include <filesystem>

#include "shell/application_config.h"
#include "shell/asset_server.h"
#include "shell/gtk/window_actions.h"

namespace velqa::shell::gtk {

struct WebViewSetup {
    const ApplicationConfig& config;
    const WindowConfig& window;
    std::filesystem::path data_folder;
    AssetServer assets;
    WindowActions& actions;
};

// A floating web view with the page loading; nothing when WebKit refuses to make one.
WebKitWebView* create_web_view(WebViewSetup setup);

}  // namespace velqa::shell::gtk
