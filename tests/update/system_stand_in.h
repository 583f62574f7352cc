// An update system for tests: it records what the procedure asks of it, in order, and answers
// as the test sets it up. Its exit returns, so the procedure returns after it.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "update/update_system.h"

namespace velqa::testing {

class SystemStandIn final : public update::UpdateSystem {
  public:
    Expected<void, platform::OsError> stop_old_launcher(std::string_view process_id) override {
        calls.push_back("stop " + std::string(process_id));
        if (stop_failure)
            return unexpected(*stop_failure);
        return {};
    }

    std::filesystem::path temporary_directory_path() override { return temporary_directory; }

    Expected<void, update::LaunchFailure> start_new_launcher(
        const std::string& launcher_path) override {
        calls.push_back("start " + launcher_path);
        if (launch_failure)
            return unexpected(*launch_failure);
        return {};
    }

    void exit_process(int code) override { calls.push_back("exit " + std::to_string(code)); }

    std::filesystem::path temporary_directory = "/nonexistent/velqa-temporary";
    std::optional<platform::OsError> stop_failure;
    std::optional<update::LaunchFailure> launch_failure;
    std::vector<std::string> calls;
};

}  // namespace velqa::testing
