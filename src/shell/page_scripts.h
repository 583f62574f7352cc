// The scripts the shell puts into every page before the page's own: the window metadata, the
// page-to-shell bridge and the drag-region support. Pages find them under names taken from the
// shell's own name. Also the script that tells the page of files dropped on the window.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace velqa::shell {

// The script-message channel the bridge posts to (window.webkit.messageHandlers.kiosk).
inline constexpr std::string_view message_channel = "kiosk";
// The bridge property on `window`: a function of one message that posts its JSON text.
inline constexpr std::string_view bridge_property = "__KIOSK_IPC__";
// The attribute that marks an element whose own presses move the window.
inline constexpr std::string_view drag_region_attribute = "data-kiosk-drag-region";

// The event dispatched on `window` when files are dropped on it; `detail.paths` lists them.
inline constexpr std::string_view file_drop_event = "kiosk://file-drop";

// Defines the bridge with a value only: not writable, not configurable, not enumerable.
std::string bridge_script();

// window.__KIOSK_METADATA__: the current window's label, frozen.
std::string metadata_script(std::string_view window_label);

// A primary-button press alone on an element that itself carries the marker: default prevented,
// then "startDragging", or "toggleMaximize" for the second press of a double click.
// The script's source, src/shell/scripts/drag_region.js, built into the program.
std::string drag_region_script();
extern const std::string_view drag_region_script_source;

// Dispatches the file-drop event with these paths (UTF-8) and does nothing else.
std::string file_drop_script(const std::vector<std::string>& paths);

}  // namespace velqa::shell
