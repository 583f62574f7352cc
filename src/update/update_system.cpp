#include "update/update_system.h"

#include <filesystem>

#include "platform/folders.h"
#include "platform/held_program.h"
#include "platform/process.h"
#include "platform/random.h"
#include "update/temporary_directory.h"

namespace velqa::update {
namespace {

namespace fs = std::filesystem;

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

    // Opened once, checked through that open file and started from it: the file that passed
    // is the file that runs, whatever happens to its path meanwhile. A file that cannot be
    // opened fails the check.
    Expected<void, LaunchFailure> start_new_launcher(const std::string& launcher_path) override {
        auto launcher = platform::open_program_for_start(launcher_path);
        if (!launcher)
            return unexpected(LaunchFailure{LaunchStep::SignatureCheck, launcher.error()});
        if (auto verified = launcher->verify_code_signature(); !verified)
            return unexpected(LaunchFailure{LaunchStep::SignatureCheck, verified.error()});
        if (auto started = std::move(*launcher).start({}); !started)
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
