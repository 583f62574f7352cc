// The top-level window made from the window record, with the default icon. Transparency asks
// for the screen's RGBA visual and paints no background of its own.
#pragma once

#include <gtk/gtk.h>

#include "shell/application_config.h"

namespace velqa::shell::gtk {

// A floating top-level window, not yet shown.
GtkWindow* create_main_window(const WindowConfig& config, const RgbaIcon& icon);

// Shows the window as the record asks (visible, focused, maximised, full screen).
void show_main_window(GtkWindow* window, const WindowConfig& config);

}  // namespace velqa::shell::gtk
