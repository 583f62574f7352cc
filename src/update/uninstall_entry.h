// Recording the new version in the launcher's uninstall entry.
//
// `read_launcher_guid` opens the uninstall shortcut in the installation directory, parses it, cuts
// the launcher GUID from its arguments and writes "launcher GUID: " with the GUID quoted.
// `update_uninstall_entry` then opens SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\<GUID>
// under the local machine for reading, reads DisplayVersion as text, opens the key again with full
// access and writes the new version as REG_SZ, with a progress line at each step. The write's
// outcome is handed back for the caller to print, and a failed write is passed over; every other
// failure ends the update task and is returned, with no line for it.
//
// What the step opens is handed back to the caller, which keeps it until the process ends.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/file.h"
#include "platform/registry.h"
#include "shelllink/shell_link.h"
#include "update/line_sink.h"
#include "update/task_failure.h"

namespace velqa::update {

inline constexpr std::string_view kUninstallShortcutName = "Uninstall Velqa Launcher.lnk";
inline constexpr std::string_view kUninstallKeyPrefix =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
inline constexpr std::string_view kDisplayVersionName = "DisplayVersion";

struct LauncherGuid {
    platform::File shortcut_file;
    // On the heap, so that `guid` keeps pointing into its argument text when this moves.
    std::unique_ptr<const shelllink::ShellLink> shortcut;
    std::string_view guid;
};

struct UninstallEntry {
    LauncherGuid launcher_guid;
    platform::RegistryKey key_for_reading;
    platform::RegistryKey key_with_full_access;
    // Whether the new version was written to DisplayVersion.
    Expected<void, platform::OsError> written;
};

TaskResult<LauncherGuid> read_launcher_guid(std::string_view local_path, LineSink& lines);

// The key path is the prefix followed by the GUID as it stands, so that whatever the GUID holds
// names a key below Uninstall (or none at all).
std::string uninstall_key_path(std::string_view guid);

TaskResult<UninstallEntry> update_uninstall_entry(std::string_view local_path,
                                                  std::string_view new_version, LineSink& lines);

}  // namespace velqa::update
