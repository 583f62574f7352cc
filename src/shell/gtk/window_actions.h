// The window commands a page may ask for, carried out on the main thread. Moving the window
// takes the pointer from the last primary press on the web view, while it is still held.
#pragma once

#include <gtk/gtk.h>

#include "shell/application_config.h"

namespace velqa::shell::gtk {

class WindowActions {
  public:
    WindowActions(GtkWindow* window, const WindowConfig& config);

    // Follows the presses and releases on `widget` (the web view).
    void watch_pointer(GtkWidget* widget);

    void carry_out(WindowCommand command);

  private:
    void center();
    void start_dragging();
    void toggle_maximize();

    static gboolean on_button_press(GtkWidget*, GdkEventButton* event, gpointer self);
    static gboolean on_button_release(GtkWidget*, GdkEventButton* event, gpointer self);

    GtkWindow* m_window;
    const WindowConfig& m_config;
    bool m_pressed = false;
    guint m_button = 0;
    int m_root_x = 0;
    int m_root_y = 0;
    guint32 m_time = 0;
};

}  // namespace velqa::shell::gtk
