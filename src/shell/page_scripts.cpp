/*
 * Builds the JavaScript source strings that the shell injects or evaluates. Every embedded string
 * is quoted through JSON serialisation.
 */
#include "shell/page_scripts.h"

#include <boost/json/array.hpp>
#include <boost/json/serialize.hpp>
#include <boost/json/string.hpp>

namespace velqa::shell {
namespace {

// JSON string syntax is valid JavaScript, so quotes, backslashes and control characters in the
// text cannot end the literal early; e.g. a"b becomes "a\"b".
std::string js_string(std::string_view text) {
    return boost::json::serialize(boost::json::string(text));
}

}  // namespace

std::string bridge_script() {
    // The bridge stringifies the message itself, so the shell receives JSON text, which
    // read_page_request then parses.
    return "Object.defineProperty(window," + js_string(bridge_property) +
           ",{value:m=>window.webkit.messageHandlers." + std::string(message_channel) +
           ".postMessage(JSON.stringify(m))});";
}

std::string metadata_script(std::string_view window_label) {
    return "window.__KIOSK_METADATA__=Object.freeze({currentWindow:Object.freeze({label:" +
           js_string(window_label) + "})});";
}

std::string drag_region_script() {
    return std::string(drag_region_script_source);
}

std::string file_drop_script(const std::vector<std::string>& paths) {
    boost::json::array list;
    // Each path becomes a JSON string, so the serialised list is a JavaScript array literal.
    for (const std::string& path : paths)
        list.emplace_back(path);
    return "window.dispatchEvent(new CustomEvent(" + js_string(file_drop_event) +
           ",{detail:{paths:" + boost::json::serialize(list) + "}}));";
}

}  // namespace velqa::shell
