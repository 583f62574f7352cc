// Where the Kiosk shell serves the page, as both the shell and the page's own library
// (ui/src/kiosk.js) use it:
// - address scheme "kiosk", origin "kiosk://localhost"; the window loads
//   "kiosk://localhost/index.html";
// - page bridge: window.__KIOSK_IPC__(message) JSON-serialises the message and posts it through
//   window.webkit.messageHandlers.kiosk.postMessage(json); defined with a value only;
// - window metadata before the page's scripts: window.__KIOSK_METADATA__ =
//   { currentWindow: { label: "main" } }, frozen;
// - drag regions: elements carrying the attribute data-kiosk-drag-region (no value); the shell's
//   injected script (ui/shell-scripts/drag_region.js) handles presses on them;
// - window commands: { "cmd": "window", "label": "main",
//                      "action": "center" | "startDragging" | "toggleMaximize" }.
#pragma once

#include <string_view>

namespace velqa::assets {

inline constexpr std::string_view page_scheme = "kiosk";
inline constexpr std::string_view page_origin = "kiosk://localhost";
inline constexpr std::string_view page_start_address = "kiosk://localhost/index.html";

}  // namespace velqa::assets
