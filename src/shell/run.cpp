#include "shell/run.h"

#include <gtk/gtk.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "runtime/runtime.h"
#include "shell/gtk/close_guard.h"
#include "shell/gtk/main_window.h"
#include "shell/gtk/web_view.h"
#include "shell/gtk/window_actions.h"
#include "shell/web_view_data_folder.h"

namespace velqa::shell {
namespace {

bool on_main_thread() {
    return gettid() == getpid();
}

[[noreturn]] void end_process(int code) {
    // Worker threads of the update may still run: end them with the process, without running
    // static destructors under their feet.
    std::fflush(nullptr);
    std::_Exit(code);
}

}  // namespace

ShellError run(ApplicationBuilder builder, ApplicationConfig config, AssetServer assets) {
    if (!on_main_thread())
        return {ShellErrorKind::EventLoop, "not on the main thread"};
    // Made before anything else, so that a runtime that cannot be made leaves nothing started:
    // no window, no web view, no line of the start-up hook.
    if (auto runtime = runtime::executor(); !runtime) {
        return {ShellErrorKind::Runtime,
                "cannot start the runtime's worker threads: " + runtime.error().text()};
    }
    if (!gtk_init_check(nullptr, nullptr))
        return {ShellErrorKind::EventLoop, "cannot open display"};
    if (config.windows.empty())
        return {ShellErrorKind::WebView, "no window configured"};
    const WindowConfig& window_config = config.windows.front();

    auto data_folder = prepare_web_view_data_folder(config.bundle.identifier);
    if (!data_folder)
        return {ShellErrorKind::DataFolder, std::move(data_folder).error()};

    GtkWindow* window = gtk::create_main_window(window_config, config.default_window_icon);
    // Lives as long as the window, which lives until the process ends.
    auto* actions = new gtk::WindowActions(window, window_config);
    WebKitWebView* view = gtk::create_web_view(
        {config, window_config, std::move(*data_folder), std::move(assets), *actions});
    if (!view) {
        gtk_widget_destroy(GTK_WIDGET(window));
        return {ShellErrorKind::WebView, "the web view cannot be created"};
    }
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
    gtk::end_loop_on_close(window, std::move(builder.gate()));
    gtk::show_main_window(window, window_config);

    Application application(config, std::move(builder.arguments()));
    if (auto setup = builder.hook()(application); !setup) {
        gtk_widget_destroy(GTK_WIDGET(window));
        return {ShellErrorKind::Setup, std::move(setup).error()};
    }
    gtk_main();
    end_process(0);
}

}  // namespace velqa::shell
