/*
 * Finds the web view's data folder under the platform's local application-data folder and creates
 * it. Either failure becomes a text error.
 */
#include "shell/web_view_data_folder.h"

#include "platform/file.h"
#include "platform/folders.h"

namespace velqa::shell {

Expected<std::filesystem::path, std::string> prepare_web_view_data_folder(
    std::string_view identifier) {
    const auto local_data = platform::local_app_data_folder();
    if (!local_data)
        return unexpected(std::string("no local application-data folder"));
    // The identifier is joined as a path, so one that contains '/' nests further folders.
    std::filesystem::path folder = *local_data / std::filesystem::path(identifier) / "EBWebView";
    if (auto created = platform::create_directory_with_parents(folder); !created) {
        // The error names the full path and the platform's reason.
        return unexpected("cannot create " + folder.string() + ": " + created.error().text());
    }
    return folder;
}

}  // namespace velqa::shell
