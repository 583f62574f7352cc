#include "update/update_system.h"

#include <filesystem>

#include "platform/code_signature.h"
#include "platform/folders.h"
#include "platform/process.h"
#include "platform/random.h"
#include "text/join_path.h"
#include "text/path_text.h"
#include "update/temporary_directory.h"

namespace velqa::update {
namespace {

namespace fs = std::filesystem;

// A bare name would be looked up in the program folders and the search path; the launcher to
// start is exactly the file that passed the signature check, so it is named as a path.
std::string explicit_path(const std::string& path) {
    const bool has_separator =
        path.find_first_of(fs::path::preferred_separator == '\\' ? "\\/" : "/") !=
        std::string::npos;
    return has_separator ? path : text::join_path(".", path);
}

class SystemServices final : public UpdateSystem {
  public:
    Expected<void, platform::OsError> stop_old_launcher(std::string_view process_id) override {
        return platform::stop_old_launcher(process_id);
    }

    fs::path temporary_directory_path() override {
        return update::temporary_directory_path(
            platform::temporary_files_folder(),
            [](std::size_t count) { return platform::random_alphanumeric(count); });
    }

    Expected<void, LaunchFailure> start_new_launcher(const std::string& launcher_path) override {
        if (auto verified = platform::verify_code_signature(text::path_from_text(launcher_path));
            !verified) {
            return unexpected(LaunchFailure{LaunchStep::SignatureCheck, verified.error()});
        }
        if (auto started = platform::start_program(explicit_path(launcher_path), {}); !started)
            return unexpected(LaunchFailure{LaunchStep::Start, started.error()});
        return {};
    }

    void exit_process(int code) override { platform::exit_process(code); }
};

}  // namespace

UpdateSystem& system_services() {
    static SystemServices services;
    return services;
}

}  // namespace velqa::update
