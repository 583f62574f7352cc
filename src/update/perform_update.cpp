/*
 * Runs the whole update as one coroutine, writing a progress or failure line for each step.
 * Failures up to opening the package, and failures of the uninstall entry or the launcher start,
 * end the task with a TaskFailure. Failures while creating the temporary folder, writing the
 * download, replacing files, removing the temporary folder or writing the registry value only
 * write a line, and the procedure goes on. report_step carries that report-and-continue pattern,
 * and a ReplacementStretch spans the deletions and the extraction, so a window close waits for
 * them.
 */
#include "update/perform_update.h"

#include <filesystem>
#include <string_view>

#include "platform/directory.h"
#include "platform/file.h"
#include "text/failure_line.h"
#include "text/join_path.h"
#include "text/path_text.h"
#include "text/quoted.h"
#include "update/download_package.h"
#include "update/replacement_stretch.h"
#include "update/uninstall_entry.h"
#include "url/redact.h"
#include "zip/archive.h"

namespace velqa::update {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kResourceDirectoryName = "_up_";
constexpr std::string_view kLauncherBaseName = "Velqa Launcher";

// The download address goes through redact_password before it is printed; the other three values
// are quoted as given.
void report_values(std::string_view local_path, std::string_view download_path,
                   std::string_view new_version, std::string_view launcher_pid, LineSink& lines) {
    lines.write("Local Path: " + text::quoted_form(local_path) + "\n");
    lines.write("Download Path: " + text::quoted_form(url::redact_password(download_path)) + "\n");
    lines.write("New Version: " + text::quoted_form(new_version) + "\n");
    lines.write("Old launcher PID: " + text::quoted_form(launcher_pid) + "\n");
}

// Writes `success` or the failure line of `description`; the procedure goes on either way.
template <typename Result>
void report_step(const Result& result, std::string_view success, std::string_view description,
                 LineSink& lines) {
    if (result) {
        lines.write(success);
    } else {
        lines.write(text::failure_line(description, result.error().text()));
    }
}

TaskFailure launch_failure(const LaunchFailure& failure, const std::string& launcher_path,
                           std::string_view launcher_name) {
    // Only a failed signature check names the full path; a failure at any other launch step names
    // just the launcher's file name.
    if (failure.step == LaunchStep::SignatureCheck) {
        return TaskFailure("the new launcher " + text::quoted_form(launcher_path) +
                           " failed the code-signature check: " + failure.error.text());
    }
    return TaskFailure("failed to execute " + std::string(launcher_name) + ": " +
                       failure.error.text());
}

}  // namespace

boost::asio::awaitable<TaskResult<void>> perform_update(std::string local_path,
                                                        std::string download_path,
                                                        std::string new_version,
                                                        std::string launcher_pid,
                                                        UpdateSystem& system, LineSink& lines) {
    report_values(local_path, download_path, new_version, launcher_pid, lines);

    // A failure here ends the task before anything on disk has been touched.
    if (auto stopped = system.stop_old_launcher(launcher_pid); !stopped) {
        co_return unexpected(TaskFailure("failed to execute process: " + stopped.error().text()));
    }

    const fs::path temporary_directory = system.temporary_directory_path();
    lines.write("Temporary directory: " + text::plain_form(temporary_directory) + "\n");
    std::string temporary_directory_text;
    // The download and the later path joins work on UTF-8 text, so a folder name that cannot be
    // converted stops the update here, after it has been printed in plain form.
    if (!text::path_to_text(temporary_directory, temporary_directory_text)) {
        co_return unexpected(
            TaskFailure("the temporary directory's path is not valid Unicode text: " +
                        text::quoted_path_form(temporary_directory)));
    }
    // A failure is only reported; if the folder really is missing, creating the package file fails
    // and the task ends below.
    if (auto created =
            platform::create_directory(temporary_directory, platform::DirectoryAccess::Owner);
        !created) {
        lines.write(text::failure_line("Failed creating dir", created.error().text()));
    }

    std::string package_path;
    if (auto downloaded = co_await download_package(download_path, temporary_directory_text, lines);
        downloaded) {
        if (!downloaded->written) {
            lines.write(
                text::failure_line("Failed writing file", downloaded->written.error().text()));
        }
        package_path = std::move(downloaded->path);
        lines.write("Download successful: " + text::plain_form(text::path_from_text(package_path)) +
                    "\n");
    } else {
        // The download's own error goes out as a line; the task then ends with the generic failure
        // below, because package_path stays empty.
        lines.write(text::failure_line("Failed executing download", downloaded.error().text()));
    }

    // From here on nothing waits: the rest runs in one go up to the process's end.
    if (package_path.empty())
        co_return unexpected(TaskFailure("the package was not downloaded"));
    // The package is opened and parsed as an archive before anything is deleted, so a bad package
    // leaves the installation as it was.
    auto package_file = platform::File::open_for_reading(text::path_from_text(package_path));
    if (!package_file) {
        co_return unexpected(TaskFailure("failed to open the package " +
                                         text::quoted_form(package_path) + ": " +
                                         package_file.error().text()));
    }
    auto archive = zip::ZipArchive::open(std::move(*package_file));
    if (!archive) {
        co_return unexpected(TaskFailure("the package " + text::quoted_form(package_path) +
                                         " is no readable ZIP archive: " + archive.error().text()));
    }

    const std::string launcher_name = std::string(kLauncherBaseName) + ".exe";
    {
        // The guard covers exactly the two deletions and the extraction; its destructor at the
        // closing brace runs any close requests held back meanwhile.
        const ReplacementStretch replacing;
        report_step(platform::remove_tree(
                        text::path_from_text(text::join_path(local_path, kResourceDirectoryName))),
                    "Removed old _up_ directory successfully!\n", "Failed removing old _up_ dir",
                    lines);
        report_step(
            platform::delete_file(text::path_from_text(text::join_path(local_path, launcher_name))),
            "Removed old directory successfully!\n", "Failed removing old dir", lines);
        lines.write("Start extraction\n");
        // Extraction runs whether or not the deletions succeeded.
        report_step(archive->extract(text::path_from_text(local_path)),
                    "Extraction successfully!\n", "Failed extracting files", lines);
    }
    // Runs after the stretch has ended, so any close held back has already been run on this thread
    // by then.
    report_step(platform::remove_tree(temporary_directory),
                "Removed temp directory successfully!\n", "Failed removing temp dir", lines);

    // The shortcut file and both registry keys stay open until the process ends.
    auto uninstall_entry = update_uninstall_entry(local_path, new_version, lines);
    // A missing GUID or an unreadable entry ends the task here, after the files have already been
    // replaced.
    if (!uninstall_entry)
        co_return unexpected(std::move(uninstall_entry).error());
    // Only a failed registry write is passed over this way; the new launcher is still started.
    report_step(uninstall_entry->written,
                "Updated registry successfully! New Version: " + new_version + "\n",
                "Failed updating registry entry", lines);

    const std::string launcher_path = text::join_path(local_path, launcher_name);
    lines.write("Start new launcher: " + text::plain_form(text::path_from_text(launcher_path)) +
                "\n");
    // launch_failure tells a failed signature check from a failed start by failure.step.
    if (auto started = system.start_new_launcher(launcher_path); !started)
        co_return unexpected(launch_failure(started.error(), launcher_path, launcher_name));

    lines.write("Exit Updater successfully!\n");
    system.exit_process(0);
    co_return TaskResult<void>();
}

}  // namespace velqa::update
