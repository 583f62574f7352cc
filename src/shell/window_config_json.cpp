/*
 * Serialises a window record to a JSON object with one key per field. Helpers turn absent
 * optionals into null and enumerations into their names.
 */
#include "shell/window_config_json.h"

#include <boost/json/value.hpp>

namespace velqa::shell {
namespace {

// Works for any T that boost::json::value can be built from. An empty optional becomes JSON null
// rather than an absent key, so every key is present.
template <typename T>
boost::json::value optional_value(const std::optional<T>& value) {
    if (!value)
        return nullptr;
    return boost::json::value(*value);
}

boost::json::value theme_value(const std::optional<Theme>& theme) {
    if (!theme)
        return nullptr;
    // Only Light maps to "Light"; every other value, Dark included, gives "Dark".
    return *theme == Theme::Light ? "Light" : "Dark";
}

const char* title_bar_style_name(TitleBarStyle style) {
    switch (style) {
        case TitleBarStyle::Visible:
            return "Visible";
        case TitleBarStyle::Transparent:
            return "Transparent";
        case TitleBarStyle::Overlay:
            return "Overlay";
    }
    // A value outside the enumerators serialises as "Visible".
    return "Visible";
}

}  // namespace

boost::json::object to_json(const WindowConfig& window) {
    // boost::json::object keeps insertion order, so the keys come out in the order they are
    // assigned below.
    boost::json::object record;
    record["label"] = window.label;
    record["url"] = window.url;
    record["userAgent"] = optional_value(window.user_agent);
    record["fileDropEnabled"] = window.file_drop_enabled;
    record["center"] = window.center;
    record["x"] = optional_value(window.x);
    record["y"] = optional_value(window.y);
    record["width"] = window.width;
    record["height"] = window.height;
    record["minWidth"] = optional_value(window.min_width);
    record["minHeight"] = optional_value(window.min_height);
    record["maxWidth"] = optional_value(window.max_width);
    record["maxHeight"] = optional_value(window.max_height);
    record["resizable"] = window.resizable;
    record["title"] = window.title;
    record["fullscreen"] = window.fullscreen;
    record["focus"] = window.focus;
    record["transparent"] = window.transparent;
    record["maximized"] = window.maximized;
    record["visible"] = window.visible;
    record["decorations"] = window.decorations;
    record["alwaysOnTop"] = window.always_on_top;
    record["skipTaskbar"] = window.skip_taskbar;
    record["theme"] = theme_value(window.theme);
    record["titleBarStyle"] = title_bar_style_name(window.title_bar_style);
    record["hiddenTitle"] = window.hidden_title;
    record["acceptFirstMouse"] = window.accept_first_mouse;
    record["tabbingIdentifier"] = optional_value(window.tabbing_identifier);
    return record;
}

}  // namespace velqa::shell
