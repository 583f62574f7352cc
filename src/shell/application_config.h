// The whole configuration the shell runs with: who the application is, its one window, the
// command-line schema, icons, build, page interface and security settings. Assembled once from
// constants before the shell starts and only read afterwards.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "shell/semantic_version.h"
#include "url/url.h"

namespace velqa::shell {

struct PackageInfo {
    std::string product_name;
    SemanticVersion version;
    std::string authors;
    std::string description;
};

enum class Theme { Light, Dark };
enum class TitleBarStyle { Visible, Transparent, Overlay };

// The window record; members in the order the record declares them (see window_config_json.h
// for their serialised names).
struct WindowConfig {
    std::string label;
    std::string url;  // a path of the application's own, served under the shell's address scheme
    std::optional<std::string> user_agent;
    bool file_drop_enabled = true;
    bool center = false;
    std::optional<double> x;
    std::optional<double> y;
    double width = 800.0;
    double height = 600.0;
    std::optional<double> min_width;
    std::optional<double> min_height;
    std::optional<double> max_width;
    std::optional<double> max_height;
    bool resizable = true;
    std::string title;
    bool fullscreen = false;
    bool focus = true;
    bool transparent = false;
    bool maximized = false;
    bool visible = true;
    bool decorations = true;
    bool always_on_top = false;
    bool skip_taskbar = false;
    std::optional<Theme> theme;
    TitleBarStyle title_bar_style = TitleBarStyle::Visible;
    bool hidden_title = false;
    bool accept_first_mouse = false;
    std::optional<std::string> tabbing_identifier;
};

// One argument of the command-line schema. An argument with a position is positional only.
struct CliArgument {
    std::string name;
    std::optional<char> short_letter;
    bool takes_value = false;
    bool required = false;
    bool multiple_values = false;
    bool multiple_occurrences = false;
    std::optional<std::string> description;
    std::optional<std::uint32_t> index;  // 1-based position
};

struct CliConfig {
    std::optional<std::string> description;  // the package description serves when absent
    std::vector<CliArgument> args;
};

// An image of width × height pixels, 4 bytes per pixel: red, green, blue, alpha.
struct RgbaIcon {
    std::vector<std::uint8_t> rgba;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

struct BundleConfig {
    std::string identifier;
    std::vector<std::string> icon_files;  // for packaging; the running program does not read them
};

struct BuildConfig {
    url::Url dev_path;     // used by development builds only
    std::string dist_dir;  // the built page, taken into the asset store at build time
    bool with_global_page_library = false;
};

// The allow-list groups of the page interface, each wholly on or off.
enum class AllowlistGroup {
    App,
    Window,
    Fs,
    Shell,
    Dialog,
    Http,
    Notification,
    GlobalShortcut,
    Os,
    Path,
    Process,
    Clipboard,
    Protocol,
};
inline constexpr std::size_t allowlist_group_count = 13;

struct AllowlistConfig {
    bool all = false;
    std::array<bool, allowlist_group_count> groups{};
};

struct ScopesConfig {
    std::vector<std::string> fs_paths;
    std::vector<std::string> asset_paths;
    std::vector<std::string> http_addresses;
    std::vector<std::string> shell_programs;
    bool shell_open = false;
};

// The window commands the shell answers for the page.
enum class WindowCommand { Center, StartDragging, ToggleMaximize };

enum class PatternKind { Brownfield, Isolation };

struct PageInterfaceConfig {
    PatternKind pattern = PatternKind::Brownfield;  // no isolating page in between
    AllowlistConfig allowlist;
    ScopesConfig scopes;
    std::vector<WindowCommand> window_commands;
};

struct SecurityConfig {
    std::optional<std::string> csp;
    std::optional<std::string> dev_csp;
    bool freeze_prototype = false;
    bool dangerous_disable_asset_csp_modification = false;
};

struct UpdaterConfig {
    bool active = false;
    std::vector<std::string> endpoints;
    std::string public_key;
};

struct ApplicationConfig {
    PackageInfo package;
    BundleConfig bundle;
    std::vector<WindowConfig> windows;
    CliConfig cli;
    RgbaIcon default_window_icon;
    BuildConfig build;
    PageInterfaceConfig page_interface;
    SecurityConfig security;
    UpdaterConfig updater;
    bool system_tray = false;
    bool window_menu = false;
};

}  // namespace velqa::shell
