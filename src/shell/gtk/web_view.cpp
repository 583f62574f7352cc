/*
 * Builds one window's web view. It first makes a web context whose data manager is rooted in the
 * data folder and attaches the asset scheme to it. It then fills a fresh content manager with the
 * page scripts and the request channel. Next it creates the view and applies its settings, signal
 * handlers and pointer tracking. Finally it loads the window's page from the shell's origin. The
 * helpers keep navigation on that origin and suppress the context menu.
 */
#include "shell/gtk/web_view.h"

#include <string>

#include "shell/gtk/asset_scheme.h"
#include "shell/gtk/file_drop.h"
#include "shell/gtk/gobject_ptr.h"
#include "shell/gtk/page_channel.h"
#include "shell/page_scripts.h"

namespace velqa::shell::gtk {
namespace {

gboolean refuse_context_menu(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*,
                             gpointer) {
    return TRUE;
}

// True for the origin itself or for any address under it after a slash; a null URI is never own. A
// text that merely starts with the origin's characters, such as the origin followed by ".other",
// is refused.
bool is_own_address(const char* uri) {
    const std::string own = std::string(asset_origin) + "/";
    return uri && (std::string_view(uri).starts_with(own) || std::string_view(uri) == asset_origin);
}

// Pages stay on the shell's origin: a dropped file or a link elsewhere opens nothing, and no
// second window is made.
gboolean decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                       WebKitPolicyDecisionType type, gpointer) {
    // Returning FALSE leaves responses to navigations already allowed to WebKit's default
    // handling.
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE)
        return FALSE;
    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
        auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
        WebKitNavigationAction* action =
            webkit_navigation_policy_decision_get_navigation_action(navigation);
        WebKitURIRequest* request = webkit_navigation_action_get_request(action);
        if (is_own_address(webkit_uri_request_get_uri(request))) {
            webkit_policy_decision_use(decision);
            return TRUE;
        }
    }
    // Any decision type not handled above falls through to here and is ignored.
    webkit_policy_decision_ignore(decision);
    return TRUE;
}

void add_script(WebKitUserContentManager* manager, const std::string& source) {
    WebKitUserScript* script =
        webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(manager, script);
    // The content manager takes its own reference, so the local one is released at once.
    webkit_user_script_unref(script);
}

}  // namespace

WebKitWebView* create_web_view(WebViewSetup setup) {
    const std::string data = setup.data_folder.string();
    const std::string cache = (setup.data_folder / "Cache").string();
    GObjectPtr<WebKitWebsiteDataManager> data_manager(webkit_website_data_manager_new(
        "base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(), nullptr));
    GObjectPtr<WebKitWebContext> context(
        webkit_web_context_new_with_website_data_manager(data_manager.get()));
    // Failing here returns before any scripts or handlers are registered; the wrappers release
    // what was made.
    if (!context)
        return nullptr;
    serve_asset_scheme(context.get(), std::move(setup.assets));

    GObjectPtr<WebKitUserContentManager> content(webkit_user_content_manager_new());
    // The metadata first: the drag support reads the window's label from it.
    add_script(content.get(), metadata_script(setup.window.label));
    add_script(content.get(), bridge_script());
    add_script(content.get(), drag_region_script());
    // The label and the offered commands are copied into the channel, while `actions` is kept by
    // reference.
    answer_page_requests(content.get(), setup.window.label,
                         setup.config.page_interface.window_commands, setup.actions);

    auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context.get(),
                                              "user-content-manager", content.get(), nullptr));
    if (!view)
        return nullptr;
    if (setup.window.user_agent) {
        webkit_settings_set_user_agent(webkit_web_view_get_settings(view),
                                       setup.window.user_agent->c_str());
    }
    if (setup.window.transparent) {
        // A fully transparent background lets the window's RGBA visual show through wherever the
        // page paints nothing.
        const GdkRGBA clear{0, 0, 0, 0};
        webkit_web_view_set_background_color(view, &clear);
    }
    g_signal_connect(view, "context-menu", G_CALLBACK(refuse_context_menu), nullptr);
    g_signal_connect(view, "decide-policy", G_CALLBACK(decide_policy), nullptr);
    if (setup.window.file_drop_enabled)
        take_file_drops(view);
    // Presses on the view are recorded so that a later startDragging request has a pointer
    // position and time to move with.
    setup.actions.watch_pointer(GTK_WIDGET(view));

    // For example, a window url of "index.html" loads the origin followed by "/index.html", which
    // decide_policy accepts as own.
    const std::string address = std::string(asset_origin) + "/" + setup.window.url;
    webkit_web_view_load_uri(view, address.c_str());
    return view;
}

}  // namespace velqa::shell::gtk
