// Files dropped on the web view are taken by the shell, which only tells the page (the
// file-drop event with the dropped files' paths). The web view never sees such a drag, so it
// neither navigates to nor opens a dropped file; other drags stay the web view's own.
#pragma once

#include <webkit2/webkit2.h>

namespace velqa::shell::gtk {

void take_file_drops(WebKitWebView* view);

}  // namespace velqa::shell::gtk
