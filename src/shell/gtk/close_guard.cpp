#include "shell/gtk/close_guard.h"

#include <utility>

namespace velqa::shell::gtk {
namespace {

struct CloseState {
    CloseGate gate;
    bool requested = false;
};

gboolean end_loop(gpointer) {
    gtk_main_quit();
    return G_SOURCE_REMOVE;
}

gboolean on_delete(GtkWidget*, GdkEvent*, gpointer data) {
    auto* state = static_cast<CloseState*>(data);
    if (!state->requested) {
        state->requested = true;
        // The gate may run the close on another thread: the loop is ended from the main thread
        // either way.
        state->gate([] { g_idle_add(end_loop, nullptr); });
    }
    return TRUE;  // the window stays until the loop ends
}

}  // namespace

void end_loop_on_close(GtkWindow* window, CloseGate gate) {
    auto* state = new CloseState{std::move(gate)};
    g_signal_connect_data(
        window, "delete-event", G_CALLBACK(on_delete), state,
        [](gpointer data, GClosure*) { delete static_cast<CloseState*>(data); }, G_CONNECT_DEFAULT);
}

}  // namespace velqa::shell::gtk
