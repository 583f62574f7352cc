#include "update/perform_update.h"

#include <filesystem>
#include <optional>
#include <string_view>

#include "platform/code_signature.h"
#include "platform/console.h"
#include "platform/directory.h"
#include "platform/file.h"
#include "platform/folders.h"
#include "platform/process.h"
#include "platform/random.h"
#include "text/failure_line.h"
#include "text/join_path.h"
#include "text/path_text.h"
#include "text/quoted.h"
#include "update/download_package.h"
#include "update/replacement_stretch.h"
#include "update/temporary_directory.h"
#include "update/uninstall_entry.h"
#include "url/redact.h"
#include "zip/archive.h"

namespace velqa::update {
namespace {

namespace fs = std::filesystem;
using platform::write_stdout;

constexpr std::string_view kResourceDirectoryName = "_up_";
constexpr std::string_view kLauncherBaseName = "Velqa Launcher";

void report_values(std::string_view local_path, std::string_view download_path,
                   std::string_view new_version, std::string_view launcher_pid) {
    write_stdout("Local Path: " + text::quoted_form(local_path) + "\n");
    write_stdout("Download Path: " + text::quoted_form(url::redact_password(download_path)) + "\n");
    write_stdout("New Version: " + text::quoted_form(new_version) + "\n");
    write_stdout("Old launcher PID: " + text::quoted_form(launcher_pid) + "\n");
}

// Prints `success` or the failure line of `description`; the procedure goes on either way.
template <typename Result>
void report_step(const Result& result, std::string_view success, std::string_view description) {
    if (result) {
        write_stdout(success);
    } else {
        write_stdout(text::failure_line(description, result.error().text()));
    }
}

// A bare name would be looked up in the program folders and the search path; the launcher to
// start is exactly the file that passed the signature check, so it is named as a path.
std::string explicit_path(const std::string& path) {
    const bool has_separator =
        path.find_first_of(fs::path::preferred_separator == '\\' ? "\\/" : "/") !=
        std::string::npos;
    return has_separator ? path : text::join_path(".", path);
}

}  // namespace

boost::asio::awaitable<TaskFailure> perform_update(std::string local_path,
                                                   std::string download_path,
                                                   std::string new_version,
                                                   std::string launcher_pid) {
    report_values(local_path, download_path, new_version, launcher_pid);

    if (auto stopped = platform::stop_old_launcher(launcher_pid); !stopped) {
        co_return TaskFailure("failed to execute process: " + stopped.error().text());
    }

    const fs::path temporary_directory = temporary_directory_path(
        platform::temporary_files_folder(),
        [](std::size_t count) { return platform::random_alphanumeric(count); });
    write_stdout("Temporary directory: " + text::plain_form(temporary_directory) + "\n");
    std::string temporary_directory_text;
    if (!text::path_to_text(temporary_directory, temporary_directory_text)) {
        co_return TaskFailure("the temporary directory's path is not valid Unicode text: " +
                              text::quoted_path_form(temporary_directory));
    }
    if (auto created =
            platform::create_directory(temporary_directory, platform::DirectoryAccess::Owner);
        !created) {
        write_stdout(text::failure_line("Failed creating dir", created.error().text()));
    }

    std::string package_path;
    if (auto downloaded = co_await download_package(download_path, temporary_directory_text);
        downloaded) {
        package_path = std::move(*downloaded);
        write_stdout(
            "Download successful: " + text::plain_form(text::path_from_text(package_path)) + "\n");
    } else {
        write_stdout(text::failure_line("Failed executing download", downloaded.error().text()));
    }

    // From here on nothing waits: the rest runs in one go up to the process's end.
    if (package_path.empty())
        co_return TaskFailure("the package was not downloaded");
    auto package_file = platform::File::open_for_reading(text::path_from_text(package_path));
    if (!package_file) {
        co_return TaskFailure("failed to open the package " + text::quoted_form(package_path) +
                              ": " + package_file.error().text());
    }
    auto archive = zip::ZipArchive::open(std::move(*package_file));
    if (!archive) {
        co_return TaskFailure("the package " + text::quoted_form(package_path) +
                              " is no readable ZIP archive: " + archive.error().text());
    }

    const std::string launcher_name = std::string(kLauncherBaseName) + ".exe";
    {
        const ReplacementStretch replacing;
        report_step(platform::remove_tree(
                        text::path_from_text(text::join_path(local_path, kResourceDirectoryName))),
                    "Removed old _up_ directory successfully!\n", "Failed removing old _up_ dir");
        report_step(
            platform::delete_file(text::path_from_text(text::join_path(local_path, launcher_name))),
            "Removed old directory successfully!\n", "Failed removing old dir");
        write_stdout("Start extraction\n");
        report_step(archive->extract(text::path_from_text(local_path)),
                    "Extraction successfully!\n", "Failed extracting files");
    }
    report_step(platform::remove_tree(temporary_directory),
                "Removed temp directory successfully!\n", "Failed removing temp dir");

    // The shortcut file and both registry keys stay open until the process ends.
    auto uninstall_entry = update_uninstall_entry(local_path, new_version);
    if (!uninstall_entry)
        co_return std::move(uninstall_entry).error();

    const std::string launcher_path = text::join_path(local_path, launcher_name);
    write_stdout("Start new launcher: " + text::plain_form(text::path_from_text(launcher_path)) +
                 "\n");
    if (auto verified = platform::verify_code_signature(text::path_from_text(launcher_path));
        !verified) {
        co_return TaskFailure("the new launcher " + text::quoted_form(launcher_path) +
                              " failed the code-signature check: " + verified.error().text());
    }
    if (auto started = platform::start_program(explicit_path(launcher_path), {}); !started) {
        co_return TaskFailure("failed to execute " + launcher_name + ": " + started.error().text());
    }

    write_stdout("Exit Updater successfully!\n");
    platform::exit_process(0);
}

}  // namespace velqa::update
