// The centre of the screen for a window: the centre of the whole monitor it is on (the primary
// one, or the first, before it is shown), panels and docks included. The work area that they
// leave free would put the window off the screen's centre by half their size.
#pragma once

#include <gtk/gtk.h>

namespace velqa::shell::gtk {

// Moves the window so that a window of this size stands at that centre; without a monitor it
// stays where it is.
void move_to_screen_centre(GtkWindow* window, int width, int height);

}  // namespace velqa::shell::gtk
