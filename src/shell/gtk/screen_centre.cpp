/*
 * Centres a window on the full geometry of the monitor chosen by the helper below.
 */
#include "shell/gtk/screen_centre.h"

namespace velqa::shell::gtk {
namespace {

// Before the window is realised it has no GdkWindow, so the primary monitor stands in, and failing
// that the display's first one; the result can still be null.
GdkMonitor* monitor_of(GtkWindow* window) {
    GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window));
    if (GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(window)))
        return gdk_display_get_monitor_at_window(display, surface);
    if (GdkMonitor* primary = gdk_display_get_primary_monitor(display))
        return primary;
    return gdk_display_get_monitor(display, 0);
}

}  // namespace

void move_to_screen_centre(GtkWindow* window, int width, int height) {
    GdkMonitor* monitor = monitor_of(window);
    if (!monitor)
        return;
    GdkRectangle screen;
    gdk_monitor_get_geometry(monitor, &screen);
    // Example: a 1920x1080 monitor at (0,0) and an 800x600 window give the position (560, 240).
    gtk_window_move(window, screen.x + (screen.width - width) / 2,
                    screen.y + (screen.height - height) / 2);
}

}  // namespace velqa::shell::gtk
