/*
 * Runs one update as a coroutine. It first empties the launcher's web-view data folders, then
 * pulls the four argument strings out of the option map, then awaits the update procedure with
 * them. Each stage returns a TaskResult. end_task writes the first failed one to standard error,
 * and the coroutine then returns without going on.
 */
#include "update/update_task.h"

#include <array>
#include <string>
#include <string_view>

#include "platform/console.h"
#include "text/failure_line.h"
#include "update/perform_update.h"
#include "update/web_view_cleaning.h"

namespace velqa::update {
namespace {

// The launcher's web views: the window shell's default identifier, its production form, and the
// launcher's own. None is this updater's identifier, whose web view shows the page meanwhile.
constexpr std::array<std::string_view, 3> kWebViewIdentifiers = {
    "com.kiosk",
    "com.kiosk.production",
    "velqa.launcher.production",
};

// Order matters: read_argument_values fills its array in this order, and update_task unpacks that
// array by position into local_path, download_path, new_version and launcher_pid.
constexpr std::array<std::string_view, 4> kArgumentNames = {
    "local-path",
    "download-path",
    "new-version",
    "launcher-pid",
};

void end_task(const TaskFailure& failure) {
    platform::write_stderr("Update task ended: " + failure.message() + "\n");
}

TaskResult<void> clean_web_view_folders(LineSink& lines) {
    for (const std::string_view identifier : kWebViewIdentifiers) {
        auto cleaned = remove_web_view_directory(identifier, lines);
        if (!cleaned)
            return unexpected(std::move(cleaned).error());
        // The inner result is the cleaning's own outcome. A failed cleaning is only printed and
        // the loop goes on with the next identifier; only the outer failure ends the task.
        if (*cleaned) {
            lines.write("Removed AppData directory successfully!\n");
        } else {
            lines.write(text::failure_line("Failed removing AppData dir", cleaned->error().text()));
        }
    }
    return {};
}

TaskResult<std::array<std::string, 4>> read_argument_values(const OptionMap& options) {
    std::array<std::string, 4> values;
    for (std::size_t i = 0; i < kArgumentNames.size(); ++i) {
        const auto entry = options.find(kArgumentNames[i]);
        if (entry == options.end()) {
            return unexpected(
                TaskFailure("the argument " + std::string(kArgumentNames[i]) + " is missing"));
        }
        // Only a JSON string is accepted; a number or any other value fails the task even though
        // the name is present.
        const boost::json::string* text = entry->second.value.if_string();
        if (!text) {
            return unexpected(TaskFailure("the argument " + std::string(kArgumentNames[i]) +
                                          " has no text value"));
        }
        values[i].assign(text->data(), text->size());
    }
    return values;
}

}  // namespace

boost::asio::awaitable<void> update_task(OptionMap options, UpdateSystem& system, LineSink& lines) {
    if (auto cleaned = clean_web_view_folders(lines); !cleaned) {
        end_task(cleaned.error());
        co_return;
    }
    auto values = read_argument_values(options);
    if (!values) {
        end_task(values.error());
        co_return;
    }
    auto& [local_path, download_path, new_version, launcher_pid] = *values;
    if (auto updated = co_await perform_update(local_path, download_path, new_version, launcher_pid,
                                               system, lines);
        !updated) {
        end_task(updated.error());
    }
}

}  // namespace velqa::update
