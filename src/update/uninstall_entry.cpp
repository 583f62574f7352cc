/*
 * Reads the launcher GUID from the uninstall shortcut and rewrites DisplayVersion in the uninstall
 * key named by that GUID. read_launcher_guid opens and parses the shortcut file and cuts out the
 * GUID. update_uninstall_entry builds the key path from the GUID, opens the key for reading to
 * print the old version, then creates or opens it with full access and writes the new version. The
 * two message helpers turn each failure into a TaskFailure. The open file, the parsed shortcut and
 * both keys are moved into the result rather than closed.
 */
#include "update/uninstall_entry.h"

#include "text/join_path.h"
#include "text/path_text.h"
#include "text/quoted.h"
#include "update/launcher_guid.h"
#include "update/registry_text.h"

namespace velqa::update {
namespace {

TaskFailure shortcut_failure(std::string_view what, const std::string& path,
                             std::string_view reason) {
    return TaskFailure("Failed " + std::string(what) + " the uninstall shortcut " +
                       text::quoted_path_form(text::path_from_text(path)) + ": " +
                       std::string(reason));
}

// "Failed <action> the uninstall entry "<key path>"<manner>: <error>"
TaskFailure entry_failure(std::string_view action, std::string_view key_path,
                          std::string_view manner, const platform::OsError& error) {
    return TaskFailure("Failed " + std::string(action) + " the uninstall entry " +
                       text::quoted_form(key_path) + std::string(manner) + ": " + error.text());
}

}  // namespace

std::string uninstall_key_path(std::string_view guid) {
    return std::string(kUninstallKeyPrefix).append(guid);
}

TaskResult<LauncherGuid> read_launcher_guid(std::string_view local_path, LineSink& lines) {
    const std::string path = text::join_path(local_path, kUninstallShortcutName);
    auto file = platform::File::open_for_reading(text::path_from_text(path));
    if (!file)
        return unexpected(shortcut_failure("opening", path, file.error().text()));

    auto link = shelllink::read_shell_link(*file);
    if (!link)
        return unexpected(shortcut_failure("reading", path, link.error().text()));
    // The cut below must be taken from this heap copy, not from link, or the view would point into
    // the moved-from value.
    auto shortcut = std::make_unique<const shelllink::ShellLink>(std::move(link).value());
    if (!shortcut->arguments) {
        return unexpected(shortcut_failure("taking the launcher GUID from", path,
                                           "it has no command-line arguments"));
    }
    const auto guid = launcher_guid_from_arguments(*shortcut->arguments);
    if (!guid) {
        // The message quotes the arguments as read and gives the cut's reason, e.g. two bytes of
        // arguments end in "since they are shorter than three bytes".
        return unexpected(shortcut_failure(
            "taking the launcher GUID from", path,
            "its arguments " + text::quoted_form(*shortcut->arguments) + " hold none, since " +
                std::string(guid_cut_error_text(guid.error()))));
    }
    lines.write("launcher GUID: " + text::quoted_form(*guid) + "\n");
    // The file is moved into the result, so the shortcut stays open for as long as the caller
    // keeps it.
    return LauncherGuid{std::move(file).value(), std::move(shortcut), *guid};
}

TaskResult<UninstallEntry> update_uninstall_entry(std::string_view local_path,
                                                  std::string_view new_version, LineSink& lines) {
    auto launcher_guid = read_launcher_guid(local_path, lines);
    if (!launcher_guid)
        return unexpected(std::move(launcher_guid).error());

    const std::string key_path = uninstall_key_path(launcher_guid->guid);
    lines.write("registry path: " + key_path + "\n");

    // A key that cannot be opened for reading ends the task here, before
    // create_key_with_full_access gets a chance to create it.
    auto key_for_reading =
        platform::open_key_for_reading(platform::RegistryRoot::LocalMachine, key_path);
    if (!key_for_reading) {
        return unexpected(
            entry_failure("opening", key_path, " for reading", key_for_reading.error()));
    }
    const auto old_version = read_text_value(*key_for_reading, kDisplayVersionName);
    if (!old_version) {
        return unexpected(
            entry_failure("reading DisplayVersion of", key_path, "", old_version.error()));
    }
    lines.write("old_version: " + *old_version + "\n");

    auto created =
        platform::create_key_with_full_access(platform::RegistryRoot::LocalMachine, key_path);
    if (!created) {
        return unexpected(entry_failure("opening", key_path, " with full access", created.error()));
    }
    // The disposition only chooses the progress line; both outcomes go on to the write.
    lines.write(created->disposition == platform::KeyDisposition::CreatedNew
                    ? "A new key has been created\n"
                    : "An existing key has been opened\n");

    // A failed write is not checked here; it travels back in written, while the keys and the
    // shortcut are moved into the result either way.
    auto written = write_text_value(created->key, kDisplayVersionName, new_version);
    return UninstallEntry{std::move(launcher_guid).value(), std::move(key_for_reading).value(),
                          std::move(created->key), std::move(written)};
}

}  // namespace velqa::update
