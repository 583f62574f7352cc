// The window's close command ends the event loop, except while the update is replacing the
// installation: then the end waits until that stretch is over, so a close can never leave the
// launcher deleted and the new build half written.
#pragma once

#include <gtk/gtk.h>

namespace velqa::shell::gtk {

void end_loop_on_close(GtkWindow* window);

}  // namespace velqa::shell::gtk
