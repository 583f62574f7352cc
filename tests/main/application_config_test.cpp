/*
 * Checks the fixed values returned by application_config(), grouped by area: package identity and
 * bundle icons, the one window serialised to JSON, the command-line schema, build paths with
 * page-interface and security switches left off, and the default window icon. Each test builds its
 * own config, so no test depends on another's state.
 */
#include "main/application_config.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include <boost/json/serialize.hpp>

#include "shell/window_config_json.h"

namespace velqa::app {
namespace {

TEST(ApplicationConfig, PackageAndIdentity) {
    const auto config = application_config();
    EXPECT_EQ(config.package.product_name, "Velqa Launcher Updater");
    EXPECT_EQ(config.package.version, (shell::SemanticVersion{0, 1, 1, "", ""}));
    // The two empty string fields of the version add nothing to its text form, so only the three
    // numbers appear.
    EXPECT_EQ(config.package.version.text(), "0.1.1");
    EXPECT_EQ(config.package.authors, "you");
    EXPECT_NE(config.package.description.find("Kiosk"), std::string::npos);
    EXPECT_EQ(config.bundle.identifier, "velqa.launcher.updater");
    EXPECT_EQ(
        config.bundle.icon_files,
        (std::vector<std::string>{"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png",
                                  "icons/icon.icns", "icons/icon.ico"}));
}

TEST(ApplicationConfig, TheWindowRecordSerialised) {
    const auto config = application_config();
    ASSERT_EQ(config.windows.size(), 1u);
    const auto record = shell::to_json(config.windows.front());
    // The record holds 28 keys. Settings the config leaves unset are written as null rather than
    // left out.
    EXPECT_EQ(record.size(), 28u);
    // The whole serialised string is compared, so key order counts as well as values. Boost.JSON
    // writes the double 400 as 4E2, which shows that width and height are stored as floating-point
    // numbers.
    EXPECT_EQ(boost::json::serialize(record),
              R"({"label":"main","url":"index.html","userAgent":null,"fileDropEnabled":true,)"
              R"("center":true,"x":null,"y":null,"width":4E2,"height":4E2,"minWidth":null,)"
              R"("minHeight":null,"maxWidth":null,"maxHeight":null,"resizable":false,)"
              R"("title":"Velqa Launcher Updater","fullscreen":false,"focus":true,)"
              R"("transparent":true,"maximized":false,"visible":true,"decorations":false,)"
              R"("alwaysOnTop":false,"skipTaskbar":false,"theme":null,"titleBarStyle":"Visible",)"
              R"("hiddenTitle":false,"acceptFirstMouse":false,"tabbingIdentifier":null})");
}

TEST(ApplicationConfig, CommandLineSchema) {
    const auto config = application_config();
    EXPECT_FALSE(config.cli.description.has_value());
    // Schema order matters: position `at` here must match position `at` in cli.args. Each argument
    // also has a one-letter short form.
    const std::pair<const char*, char> expected[] = {
        {"local-path", 'l'}, {"download-path", 'd'}, {"new-version", 'v'}, {"launcher-pid", 'p'}};
    ASSERT_EQ(config.cli.args.size(), 4u);
    for (std::size_t at = 0; at < 4; ++at) {
        const auto& argument = config.cli.args[at];
        EXPECT_EQ(argument.name, expected[at].first);
        EXPECT_EQ(argument.short_letter, expected[at].second);
        // The schema's positional index is 1-based, so the first argument "local-path" has index 1
        // and "launcher-pid" has index 4.
        EXPECT_EQ(argument.index, at + 1);
        EXPECT_TRUE(argument.takes_value);
        EXPECT_FALSE(argument.required || argument.multiple_values ||
                     argument.multiple_occurrences);
        EXPECT_FALSE(argument.description.has_value());
    }
}

TEST(ApplicationConfig, BuildPageInterfaceAndSecurity) {
    const auto config = application_config();
    EXPECT_EQ(config.build.dev_path.href(), "http://localhost:1420/");
    EXPECT_EQ(config.build.dist_dir, "../dist");
    // Both the global switch and every group in the allowlist must be off. A config with all
    // groups cleared but `all` set would fail here.
    EXPECT_FALSE(config.page_interface.allowlist.all);
    for (bool group : config.page_interface.allowlist.groups)
        EXPECT_FALSE(group);
    EXPECT_TRUE(config.page_interface.scopes.fs_paths.empty());
    EXPECT_TRUE(config.page_interface.scopes.http_addresses.empty());
    EXPECT_FALSE(config.page_interface.scopes.shell_open);
    // Only the number of window commands is checked here, not which commands they are.
    EXPECT_EQ(config.page_interface.window_commands.size(), 3u);
    EXPECT_FALSE(config.security.csp.has_value());
    EXPECT_FALSE(config.security.dev_csp.has_value());
    EXPECT_FALSE(config.updater.active);
    EXPECT_TRUE(config.updater.public_key.empty());
    EXPECT_FALSE(config.system_tray || config.window_menu);
}

TEST(ApplicationConfig, DefaultIconIsThe32PixelRenderingOfTheIconDrawing) {
    const auto icon = application_config().default_window_icon;
    ASSERT_EQ(icon.width, 32u);
    ASSERT_EQ(icon.height, 32u);
    // VELQA_SOURCE_DIR comes from the build definitions. The file holds raw pixel bytes with no
    // header.
    std::ifstream file(VELQA_SOURCE_DIR "/icons/32x32.rgba", std::ios::binary);
    const std::vector<std::uint8_t> rendered((std::istreambuf_iterator<char>(file)), {});
    // 32 × 32 pixels × 4 bytes (RGBA) = 4096, so any other size means the file is not a bare
    // 32-pixel RGBA image.
    ASSERT_EQ(rendered.size(), 4096u);
    EXPECT_EQ(icon.rgba, rendered);
}

}  // namespace
}  // namespace velqa::app
