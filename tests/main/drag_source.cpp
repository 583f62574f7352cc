// A small window at the screen's top left that offers one file for dragging (text/uri-list), so a
// test can drop it on another window by driving the pointer with xdotool.
// Usage: kiosk_drag_source <file>. Prints "ready" once shown, "handed over" when the target took
// the data and "drag ended" at the end of the drag.
#include <gtk/gtk.h>

#include <cstdio>

namespace {

void hand_over(GtkWidget*, GdkDragContext*, GtkSelectionData* data, guint, guint, gpointer uri) {
    const gchar* uris[] = {static_cast<const gchar*>(uri), nullptr};
    gtk_selection_data_set_uris(data, const_cast<gchar**>(uris));
    std::puts("handed over");
    std::fflush(stdout);
}

void drag_ended(GtkWidget*, GdkDragContext*, gpointer) {
    std::puts("drag ended");
    std::fflush(stdout);
}

gboolean shown(GtkWidget*, GdkEvent*, gpointer) {
    std::puts("ready");
    std::fflush(stdout);
    return FALSE;
}

}  // namespace

int main(int argc, char** argv) {
    if (!gtk_init_check(&argc, &argv) || argc != 2) {
        std::fputs("usage: kiosk_drag_source <file>\n", stderr);
        return 2;
    }
    gchar* uri = g_filename_to_uri(argv[1], nullptr, nullptr);
    if (!uri) {
        std::fputs("kiosk_drag_source: the file needs an absolute path\n", stderr);
        return 2;
    }
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "kiosk drag source");
    gtk_window_set_default_size(GTK_WINDOW(window), 100, 100);
    gtk_window_move(GTK_WINDOW(window), 0, 0);

    GtkWidget* area = gtk_event_box_new();
    gtk_container_add(GTK_CONTAINER(window), area);
    GtkTargetEntry target{const_cast<gchar*>("text/uri-list"), 0, 0};
    gtk_drag_source_set(area, GDK_BUTTON1_MASK, &target, 1, GDK_ACTION_COPY);
    g_signal_connect(area, "drag-data-get", G_CALLBACK(hand_over), uri);
    g_signal_connect(area, "drag-end", G_CALLBACK(drag_ended), nullptr);
    g_signal_connect(window, "map-event", G_CALLBACK(shown), nullptr);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);

    gtk_widget_show_all(window);
    gtk_main();
    g_free(uri);
    return 0;
}
