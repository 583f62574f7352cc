/*
 * Builds the main GTK window from its WindowConfig in two steps. create_main_window sets up the
 * window, its size limits, position, look and icon without showing it. show_main_window later
 * applies maximize and fullscreen, then shows the window unless the config hides it. Sizes and
 * positions are rounded to whole pixels.
 */
#include "shell/gtk/main_window.h"

#include <cmath>

#include "shell/gtk/screen_centre.h"

namespace velqa::shell::gtk {
namespace {

int logical(double pixels) {
    // lround rounds halves away from zero: 799.5 becomes 800, and -0.5 becomes -1.
    return static_cast<int>(std::lround(pixels));
}

gboolean clear_background(GtkWidget*, cairo_t* cairo, gpointer) {
    cairo_save(cairo);
    // The SOURCE operator replaces rather than blends, so painting transparent black wipes the
    // background to full transparency.
    cairo_set_source_rgba(cairo, 0, 0, 0, 0);
    cairo_set_operator(cairo, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cairo);
    cairo_restore(cairo);
    return FALSE;  // the children draw on top
}

void make_transparent(GtkWindow* window) {
    GdkScreen* screen = gtk_widget_get_screen(GTK_WIDGET(window));
    // When the screen offers no RGBA visual the window keeps its default visual, and the cleared
    // background is not see-through.
    if (GdkVisual* visual = gdk_screen_get_rgba_visual(screen)) {
        gtk_widget_set_visual(GTK_WIDGET(window), visual);
    }
    gtk_widget_set_app_paintable(GTK_WIDGET(window), TRUE);
    g_signal_connect(window, "draw", G_CALLBACK(clear_background), nullptr);
}

void set_icon(GtkWindow* window, const RgbaIcon& icon) {
    // The icon is skipped unless its buffer holds exactly 4 bytes per pixel and its width is not
    // zero; a 2×2 icon needs 16 bytes. Multiplying from std::size_t keeps width × height from
    // overflowing 32 bits.
    if (icon.rgba.size() != std::size_t{4} * icon.width * icon.height || icon.width == 0)
        return;
    GBytes* bytes = g_bytes_new(icon.rgba.data(), icon.rgba.size());
    GdkPixbuf* pixbuf =
        gdk_pixbuf_new_from_bytes(bytes, GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(icon.width),
                                  static_cast<int>(icon.height), static_cast<int>(icon.width * 4));
    // The pixbuf holds its own reference to the bytes, so ours can be dropped here.
    g_bytes_unref(bytes);
    gtk_window_set_icon(window, pixbuf);
    g_object_unref(pixbuf);
}

void set_size_limits(GtkWindow* window, const WindowConfig& config) {
    const int width = logical(config.width);
    const int height = logical(config.height);
    gtk_window_set_default_size(window, width, height);
    gtk_window_set_resizable(window, config.resizable ? TRUE : FALSE);
    if (!config.resizable) {
        // A window that cannot be resized is pinned at its configured size, and its min and max
        // limits are not applied.
        gtk_widget_set_size_request(GTK_WIDGET(window), width, height);
        return;
    }
    GdkGeometry limits{};
    int mask = 0;
    if (config.min_width || config.min_height) {
        limits.min_width = logical(config.min_width.value_or(0));
        limits.min_height = logical(config.min_height.value_or(0));
        mask |= GDK_HINT_MIN_SIZE;
    }
    if (config.max_width || config.max_height) {
        // When only one maximum is set, the other axis gets G_MAXSHORT and stays effectively
        // unlimited: max_width 1200 alone gives 1200 × G_MAXSHORT.
        limits.max_width = config.max_width ? logical(*config.max_width) : G_MAXSHORT;
        limits.max_height = config.max_height ? logical(*config.max_height) : G_MAXSHORT;
        mask |= GDK_HINT_MAX_SIZE;
    }
    if (mask != 0) {
        gtk_window_set_geometry_hints(window, nullptr, &limits, static_cast<GdkWindowHints>(mask));
    }
}

}  // namespace

GtkWindow* create_main_window(const WindowConfig& config, const RgbaIcon& icon) {
    auto* window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    gtk_window_set_title(window, config.title.c_str());
    set_size_limits(window, config);
    // Explicit coordinates take effect only when both x and y are set, and they win over center.
    if (config.x && config.y) {
        gtk_window_move(window, logical(*config.x), logical(*config.y));
    } else if (config.center) {
        move_to_screen_centre(window, logical(config.width), logical(config.height));
    }
    gtk_window_set_decorated(window, config.decorations ? TRUE : FALSE);
    gtk_window_set_keep_above(window, config.always_on_top ? TRUE : FALSE);
    gtk_window_set_skip_taskbar_hint(window, config.skip_taskbar ? TRUE : FALSE);
    gtk_window_set_accept_focus(window, TRUE);
    gtk_window_set_focus_on_map(window, config.focus ? TRUE : FALSE);
    if (config.transparent)
        make_transparent(window);
    set_icon(window, icon);
    return window;
}

void show_main_window(GtkWindow* window, const WindowConfig& config) {
    if (config.maximized)
        gtk_window_maximize(window);
    if (config.fullscreen)
        gtk_window_fullscreen(window);
    if (!config.visible)
        return;
    gtk_widget_show_all(GTK_WIDGET(window));
    if (config.focus)
        gtk_window_present(window);
}

}  // namespace velqa::shell::gtk
