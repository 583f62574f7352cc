/*
 * Carries out window commands requested by the page and keeps the state that moving needs. The
 * press handler stores the button, root position and time of the latest primary press, and the
 * release handler clears the pressed flag. start_dragging hands those values to GTK's move drag.
 * watch_pointer must have been connected first, or no drag request finds a press.
 */
#include "shell/gtk/window_actions.h"

#include <cmath>

#include "shell/gtk/screen_centre.h"

namespace velqa::shell::gtk {

WindowActions::WindowActions(GtkWindow* window, const WindowConfig& config)
    : m_window(window), m_config(config) {}

void WindowActions::watch_pointer(GtkWidget* widget) {
    g_signal_connect(widget, "button-press-event", G_CALLBACK(on_button_press), this);
    g_signal_connect(widget, "button-release-event", G_CALLBACK(on_button_release), this);
}

// Each case maps one command to one private action.
void WindowActions::carry_out(WindowCommand command) {
    switch (command) {
        case WindowCommand::Center:
            center();
            break;
        case WindowCommand::StartDragging:
            start_dragging();
            break;
        case WindowCommand::ToggleMaximize:
            toggle_maximize();
            break;
    }
}

void WindowActions::center() {
    int width = 0;
    int height = 0;
    // Uses the window's current size, not the configured one, so a resized window is centred as it
    // is now.
    gtk_window_get_size(m_window, &width, &height);
    move_to_screen_centre(m_window, width, height);
}

void WindowActions::start_dragging() {
    // A request that arrives after the button went up would start a move nobody holds.
    if (!m_pressed)
        return;
    // GTK needs the press's button, root position and timestamp to take over the pointer for the
    // move.
    gtk_window_begin_move_drag(m_window, static_cast<gint>(m_button), m_root_x, m_root_y, m_time);
}

void WindowActions::toggle_maximize() {
    // A window that the record marks as not resizable is never maximised or restored by the page.
    if (!m_config.resizable)
        return;
    if (gtk_window_is_maximized(m_window)) {
        gtk_window_unmaximize(m_window);
    } else {
        gtk_window_maximize(m_window);
    }
}

gboolean WindowActions::on_button_press(GtkWidget*, GdkEventButton* event, gpointer self) {
    auto* actions = static_cast<WindowActions*>(self);
    if (event->button == GDK_BUTTON_PRIMARY) {
        actions->m_pressed = true;
        actions->m_button = event->button;
        // Root coordinates are doubles; rounding gives the nearest pixel, e.g. 120.6 becomes 121.
        actions->m_root_x = static_cast<int>(std::lround(event->x_root));
        actions->m_root_y = static_cast<int>(std::lround(event->y_root));
        actions->m_time = event->time;
    }
    return FALSE;  // the page sees every press
}

gboolean WindowActions::on_button_release(GtkWidget*, GdkEventButton* event, gpointer self) {
    // Only a primary release clears the flag, so releasing another button while the primary is
    // held keeps a drag possible.
    if (event->button == GDK_BUTTON_PRIMARY)
        static_cast<WindowActions*>(self)->m_pressed = false;
    return FALSE;
}

}  // namespace velqa::shell::gtk
