// The window's close command ends the event loop once the close gate lets it: at once, or when
// the gate runs the held-back close later (the update keeps the window while it replaces the
// installation, so a close can never leave the launcher deleted and the new build half written).
#pragma once

#include <gtk/gtk.h>

#include "shell/close_gate.h"

namespace velqa::shell::gtk {

void end_loop_on_close(GtkWindow* window, CloseGate gate);

}  // namespace velqa::shell::gtk
