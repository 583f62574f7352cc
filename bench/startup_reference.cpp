// The least a WebKitGTK program does to show the built page: a 400 × 400 window at the centre of
// the screen with one web view, which loads dist/index.html through an address scheme of its own
// that answers each request with the file from the folder (the page names its files from the
// root, which a file: address cannot serve). The yardstick of bench/startup.
// Usage: velqa-startup-reference <dist folder>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>
#include <string_view>

namespace {

const char* content_type(std::string_view path) {
    if (path.ends_with(".html"))
        return "text/html";
    if (path.ends_with(".js"))
        return "text/javascript";
    if (path.ends_with(".css"))
        return "text/css";
    if (path.ends_with(".svg"))
        return "image/svg+xml";
    return "application/octet-stream";
}

void answer(WebKitURISchemeRequest* request, gpointer folder) {
    const std::string path =
        static_cast<const char*>(folder) + std::string(webkit_uri_scheme_request_get_path(request));
    GFile* file = g_file_new_for_path(path.c_str());
    GError* error = nullptr;
    GFileInputStream* stream = g_file_read(file, nullptr, &error);
    g_object_unref(file);
    if (!stream) {
        webkit_uri_scheme_request_finish_error(request, error);
        g_error_free(error);
        return;
    }
    webkit_uri_scheme_request_finish(request, G_INPUT_STREAM(stream), -1, content_type(path));
    g_object_unref(stream);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        g_printerr("usage: velqa-startup-reference <dist folder>\n");
        return 2;
    }
    gtk_init(&argc, &argv);
    WebKitWebContext* context = webkit_web_context_get_default();
    webkit_web_context_register_uri_scheme(context, "bench", answer, argv[1], nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, "bench");
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "bench");

    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 400, 400);
    gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    GtkWidget* view = webkit_web_view_new_with_context(context);
    gtk_container_add(GTK_CONTAINER(window), view);
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), "bench://localhost/index.html");
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}
