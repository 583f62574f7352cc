/*
 * Builds the program's whole shell configuration from compiled-in values: package data, bundle
 * identity, one window, a command-line schema of four positional arguments, the built-in icon,
 * build paths and the page interface. Each helper in the anonymous namespace makes one piece, and
 * application_config puts them together into a new object on every call. Built-in texts that must
 * parse go through parsed, which ends the process instead of returning a half-filled
 * configuration.
 */
#include "main/application_config.h"

#include <cstdio>
#include <cstdlib>

#include "main/default_icon.h"
#include "url/url.h"

namespace velqa::app {
namespace {

// The constants below always parse; a change that breaks one stops the program at start.
template <typename T>
T parsed(std::optional<T> value, const char* what) {
    // An empty optional means the constant failed to parse; the message names it through `what`,
    // and abort leaves no way to carry on.
    if (!value) {
        std::fprintf(stderr, "fatal: the built-in %s does not parse\n", what);
        std::abort();
    }
    // Moving out is fine because the optional is this function's own by-value parameter.
    return std::move(*value);
}

shell::PackageInfo package_info() {
    return {
        .product_name = "Velqa Launcher Updater",
        .version = parsed(shell::parse_semantic_version("0.1.1"), "version"),
        .authors = "you",
        .description = "A Kiosk App",
    };
}

shell::WindowConfig main_window() {
    shell::WindowConfig window;
    window.label = "main";
    window.url = "index.html";
    window.user_agent = std::nullopt;
    window.file_drop_enabled = true;
    window.center = true;
    window.width = 400.0;
    window.height = 400.0;
    window.resizable = false;
    window.title = "Velqa Launcher Updater";
    window.fullscreen = false;
    window.focus = true;
    window.transparent = true;
    window.maximized = false;
    window.visible = true;
    window.decorations = false;
    window.always_on_top = false;
    window.skip_taskbar = false;
    window.theme = std::nullopt;
    window.title_bar_style = shell::TitleBarStyle::Visible;
    window.hidden_title = false;
    window.accept_first_mouse = false;
    window.tabbing_identifier = std::nullopt;
    return window;
}

// Every argument made here takes one value, is optional and may appear once; `position` sets its
// order, and help_text and the matcher sort arguments by it.
shell::CliArgument positional(const char* name, char letter, std::uint32_t position) {
    return {.name = name,
            .short_letter = letter,
            .takes_value = true,
            .required = false,
            .multiple_values = false,
            .multiple_occurrences = false,
            .description = std::nullopt,
            .index = position};
}

// Four positions, 1 to 4: a command line "prog A B" fills local-path with A and download-path with
// B, and leaves new-version and launcher-pid unset.
shell::CliConfig command_line_schema() {
    return {.description = std::nullopt,
            .args = {positional("local-path", 'l', 1), positional("download-path", 'd', 2),
                     positional("new-version", 'v', 3), positional("launcher-pid", 'p', 4)}};
}

shell::BuildConfig build_settings() {
    // parse_url's result is turned into an optional so the same parsed check applies; if this
    // address fails to parse, the program aborts at start.
    auto address = url::parse_url("http://localhost:1420");
    return {.dev_path = parsed(address ? std::optional(std::move(*address)) : std::nullopt,
                               "development address"),
            .dist_dir = "../dist",
            .with_global_page_library = false};
}

}  // namespace

shell::ApplicationConfig application_config() {
    shell::ApplicationConfig config;
    config.package = package_info();
    // The icon files are paths given to the bundle settings; the window's own icon comes from the
    // pixels of default_window_icon.
    config.bundle = {.identifier = "velqa.launcher.updater",
                     .icon_files = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png",
                                    "icons/icon.icns", "icons/icon.ico"}};
    config.windows = {main_window()};
    config.cli = command_line_schema();
    config.default_window_icon = default_window_icon();
    config.build = build_settings();
    // The built-in page's request to centre the window is one of the window commands listed here.
    config.page_interface = {
        .pattern = shell::PatternKind::Brownfield,
        .allowlist = {},  // every entry off
        .scopes = {},     // no path, no address, no program, no opening
        .window_commands = {shell::WindowCommand::Center, shell::WindowCommand::StartDragging,
                            shell::WindowCommand::ToggleMaximize},
    };
    config.security = {};  // no content security policy
    config.updater = {};   // the shell never updates itself
    config.system_tray = false;
    config.window_menu = false;
    return config;
}

}  // namespace velqa::app
