#include "shell/gtk/close_guard.h"

#include "update/replacement_stretch.h"

namespace velqa::shell::gtk {
namespace {

gboolean end_loop(gpointer) {
    gtk_main_quit();
    return G_SOURCE_REMOVE;
}

gboolean on_delete(GtkWidget*, GdkEvent*, gpointer closing) {
    auto* requested = static_cast<bool*>(closing);
    if (!*requested) {
        *requested = true;
        // Runs at once, or on the update's thread when its stretch ends: the loop is ended from
        // the main thread either way.
        update::when_replacement_ends([] { g_idle_add(end_loop, nullptr); });
    }
    return TRUE;  // the window stays until the loop ends
}

}  // namespace

void end_loop_on_close(GtkWindow* window) {
    auto* requested = new bool(false);
    g_signal_connect_data(
        window, "delete-event", G_CALLBACK(on_delete), requested,
        [](gpointer data, GClosure*) { delete static_cast<bool*>(data); }, G_CONNECT_DEFAULT);
}

}  // namespace velqa::shell::gtk
