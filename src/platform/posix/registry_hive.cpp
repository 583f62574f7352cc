/*
 * Picks the folder holding a root's hive from the environment. A fixture override comes first,
 * then a fixed system folder for the machine root or the user's configuration folder for the
 * current user.
 */
#include <cstdlib>
#include <string_view>

#include "platform/posix/registry_store.h"

namespace velqa::platform::registry_store {

namespace {

// Unset and empty variables both read as "", so they are handled alike.
std::string_view environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

}  // namespace

Expected<std::filesystem::path, OsError> hive_folder(RegistryRoot root) {
    const char* const hive = root == RegistryRoot::LocalMachine ? "HKLM" : "HKCU";
    // Tests and demonstrations point the whole store at a fixture, as a prefix selects an
    // emulated machine.
    if (const std::string_view base = environment("VELQA_PLATFORM_ROOT"); !base.empty()) {
        // The override is used as given, absolute or not.
        return std::filesystem::path(base) / "registry" / hive;
    }
    if (root == RegistryRoot::LocalMachine) {
        return std::filesystem::path("/var/lib/velqa-platform/registry") / hive;
    }
    // A relative XDG_CONFIG_HOME is ignored; with it unset and HOME=/home/u the result is
    // /home/u/.config/velqa-platform/registry/HKCU.
    std::filesystem::path config(environment("XDG_CONFIG_HOME"));
    if (!config.is_absolute()) {
        const std::string_view home = environment("HOME");
        if (home.empty()) {
            return unexpected(OsError::from_description(
                "the current user's configuration folder is unknown: neither XDG_CONFIG_HOME "
                "nor HOME is set"));
        }
        config = std::filesystem::path(home) / ".config";
    }
    return config / "velqa-platform" / "registry" / hive;
}

}  // namespace velqa::platform::registry_store
