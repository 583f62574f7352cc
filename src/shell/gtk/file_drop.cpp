/*
 * Takes drags onto the web view that offer a uri-list. Motion accepts them as copies, leave is
 * kept from the view, the drop requests the list, and the received local paths go to the page as a
 * script. Drags without a uri-list return early, so the view's own handlers deal with them.
 */
#include "shell/gtk/file_drop.h"

#include <string>
#include <vector>

#include "shell/page_scripts.h"
#include "text/utf8.h"

namespace velqa::shell::gtk {
namespace {

GdkAtom uri_list() {
    return gdk_atom_intern_static_string("text/uri-list");
}

bool offers_files(GdkDragContext* context) {
    return g_list_find(gdk_drag_context_list_targets(context), GDK_ATOM_TO_POINTER(uri_list())) !=
           nullptr;
}

// Local files only: any other address in the list names nothing on this machine.
std::vector<std::string> dropped_paths(GtkSelectionData* data) {
    std::vector<std::string> paths;
    gchar** uris = gtk_selection_data_get_uris(data);
    for (gchar** uri = uris; uri && *uri; ++uri) {
        // g_filename_from_uri returns null for addresses that are not local files, and those are
        // skipped. A local path comes back in filename encoding, hence the lossy conversion to
        // UTF-8.
        if (gchar* path = g_filename_from_uri(*uri, nullptr, nullptr)) {
            paths.push_back(text::to_utf8_lossy(path));
            g_free(path);
        }
    }
    g_strfreev(uris);
    return paths;
}

// The handlers run before the web view's own, which is not reached for a drag of files.

gboolean on_motion(GtkWidget*, GdkDragContext* context, gint, gint, guint time, gpointer) {
    if (!offers_files(context))
        return FALSE;
    gdk_drag_status(context, GDK_ACTION_COPY, time);
    return TRUE;
}

void on_leave(GtkWidget* widget, GdkDragContext* context, guint, gpointer) {
    if (offers_files(context))
        g_signal_stop_emission_by_name(widget, "drag-leave");
}

gboolean on_drop(GtkWidget* widget, GdkDragContext* context, gint, gint, guint time, gpointer) {
    if (!offers_files(context))
        return FALSE;
    gtk_drag_get_data(widget, context, uri_list(), time);
    return TRUE;
}

void on_data(GtkWidget* widget, GdkDragContext* context, gint, gint, GtkSelectionData* data, guint,
             guint time, gpointer) {
    // Data for any other target comes from a request the view made itself, so it is left to the
    // view.
    if (!offers_files(context) || gtk_selection_data_get_target(data) != uri_list())
        return;
    g_signal_stop_emission_by_name(widget, "drag-data-received");
    const std::vector<std::string> paths = dropped_paths(data);
    // The drop counts as a success only when at least one local path came through. Passing FALSE
    // for delete means the source keeps its files.
    gtk_drag_finish(context, paths.empty() ? FALSE : TRUE, FALSE, time);
    if (paths.empty())
        return;
    const std::string script = file_drop_script(paths);
    // No cancellable and no callback are passed, so the script's result and any error are not
    // read.
    webkit_web_view_evaluate_javascript(WEBKIT_WEB_VIEW(widget), script.c_str(),
                                        static_cast<gssize>(script.size()), nullptr, nullptr,
                                        nullptr, nullptr, nullptr);
}

}  // namespace

void take_file_drops(WebKitWebView* view) {
    g_signal_connect(view, "drag-motion", G_CALLBACK(on_motion), nullptr);
    g_signal_connect(view, "drag-leave", G_CALLBACK(on_leave), nullptr);
    g_signal_connect(view, "drag-drop", G_CALLBACK(on_drop), nullptr);
    g_signal_connect(view, "drag-data-received", G_CALLBACK(on_data), nullptr);
}

}  // namespace velqa::shell::gtk
