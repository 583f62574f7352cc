/*
 * Cleans one application's web-view data by walking two folder levels. remove_web_view_directory
 * lists the data folder: files are deleted, folders other than the profile are removed as whole
 * trees, and walk_profile_folder walks the profile folder again with a rule that leaves only the
 * page storage in place. Failures that concern only the cleaning travel in the inner
 * CleaningOutcome. A missing application-data folder or a folder name that is not valid text comes
 * back as the outer TaskFailure.
 */
#include "update/web_view_cleaning.h"

#include <filesystem>
#include <string>

#include "platform/directory.h"
#include "platform/folders.h"
#include "text/failure_line.h"
#include "text/path_text.h"
#include "text/quoted.h"

namespace velqa::update {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kDataFolderName = "EBWebView";
constexpr std::string_view kProfileFolderName = "Default";
constexpr std::string_view kPageStorageFolderName = "Local Storage";

TaskFailure no_app_data_folder() {
    return TaskFailure("the local application-data folder is not available");
}

TaskFailure folder_name_not_text(const fs::path& name) {
    return TaskFailure("a web-view data folder holds a folder whose name is not valid text: " +
                       text::quoted_path_form(name));
}

// Which folder of the listing the walk treats specially: the profile folder inside the data
// folder, the page storage inside the profile folder.
struct WalkRule {
    std::string_view kept_name;
    // WalkProfile descends into the kept folder; LeaveInPlace skips it and leaves its contents
    // untouched.
    enum class Keep { WalkProfile, LeaveInPlace } action;
};

// A tree that cannot be removed is passed over: the walk goes on with the next entry.
void remove_folder_tree(const fs::path& folder, LineSink& lines) {
    lines.write("Remove dir: " + text::quoted_path_form(folder) + "\n");
    if (auto removed = platform::remove_tree(folder); removed) {
        lines.write("Removed directory successfully!\n");
    } else {
        lines.write(text::failure_line("Failed removing dir", removed.error().text()));
    }
}

TaskResult<CleaningOutcome> walk_folder(const fs::path& folder, std::string_view identifier,
                                        const WalkRule& rule, LineSink& lines);

TaskResult<CleaningOutcome> walk_profile_folder(std::string_view identifier, LineSink& lines) {
    const auto app_data = platform::local_app_data_folder();
    if (!app_data)
        return unexpected(no_app_data_folder());
    // The profile path is rebuilt from the application-data folder the same way
    // remove_web_view_directory builds the data folder, with the profile folder's name appended.
    const fs::path profile = *app_data / identifier / kDataFolderName / kProfileFolderName;
    return walk_folder(profile, identifier, {kPageStorageFolderName, WalkRule::Keep::LeaveInPlace},
                       lines);
}

TaskResult<CleaningOutcome> walk_folder(const fs::path& folder, std::string_view identifier,
                                        const WalkRule& rule, LineSink& lines) {
    auto listing = platform::DirectoryListing::open(folder);
    if (!listing)
        return CleaningOutcome(unexpected(error_from_io(std::move(listing).error())));

    for (;;) {
        auto next = listing->next();
        if (!next)
            return CleaningOutcome(unexpected(error_from_io(std::move(next).error())));
        // next() wraps an optional entry; an empty one means the listing is done, and that is the
        // only point where the walk succeeds.
        if (!next->has_value())
            return CleaningOutcome();
        const platform::DirectoryEntry& entry = **next;
        const fs::path full_path = folder / entry.name;

        lines.write("entry: " + text::quoted_path_form(entry.name) + "\n");
        // Any entry whose kind is not File goes on to the folder branch below. A file that cannot
        // be deleted stops this folder's walk with an inner failure, unlike a folder tree that
        // cannot be removed.
        if (entry.kind == platform::EntryKind::File) {
            lines.write("Remove file: " + text::quoted_path_form(full_path) + "\n");
            if (auto deleted = platform::delete_file(full_path); !deleted) {
                return CleaningOutcome(unexpected(error_from_io(std::move(deleted).error())));
            }
            continue;
        }

        std::string name;
        if (!text::path_to_text(entry.name, name))
            return unexpected(folder_name_not_text(entry.name));
        // The comparison is exact and case-sensitive, so in the data folder only an entry named
        // exactly Default is kept and walked.
        if (name != rule.kept_name) {
            remove_folder_tree(full_path, lines);
        } else if (rule.action == WalkRule::Keep::WalkProfile) {
            auto profile = walk_profile_folder(identifier, lines);
            // A task-ending failure or a failed cleaning of the profile is handed up unchanged and
            // ends the data folder's walk too; a successful one lets the listing go on.
            if (!profile || !*profile)
                return profile;
        }
    }
}

}  // namespace

TaskResult<CleaningOutcome> remove_web_view_directory(std::string_view identifier,
                                                      LineSink& lines) {
    lines.write("Running remove web view directory for dir name: " + text::quoted_form(identifier) +
                "\n");
    const auto app_data = platform::local_app_data_folder();
    if (!app_data)
        return unexpected(no_app_data_folder());

    const fs::path data_folder = *app_data / identifier / kDataFolderName;
    lines.write("app_data_dir: " + text::quoted_path_form(data_folder) + "\n");
    return walk_folder(data_folder, identifier, {kProfileFolderName, WalkRule::Keep::WalkProfile},
                       lines);
}

}  // namespace velqa::update
