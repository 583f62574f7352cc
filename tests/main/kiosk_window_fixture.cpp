// The windowed program with a task starter that reports instead of updating. With the values
// "hold-replacement" <flag file>, the task holds a replacement stretch until the flag file exists.
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "main/run_application.h"
#include "platform/console.h"
#include "update/replacement_stretch.h"

namespace {

void start_test_task(velqa::update::OptionMap options) {
    velqa::platform::write_stdout("task started with " + std::to_string(options.size()) +
                                  " entries\n");
    const auto mode = options.find("local-path");
    const auto flag = options.find("download-path");
    if (mode == options.end() || mode->second.value != "hold-replacement" ||
        flag == options.end() || !flag->second.value.is_string()) {
        return;
    }
    std::thread([flag_file = std::string(flag->second.value.get_string())] {
        const velqa::update::ReplacementStretch stretch;
        velqa::platform::write_stdout("stretch begins\n");
        while (!std::filesystem::exists(flag_file)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        velqa::platform::write_stdout("stretch ends\n");
    }).detach();
}

}  // namespace

int main(int argc, char** argv) {
    return velqa::app::run_application(std::vector<std::string>(argv, argv + argc),
                                       start_test_task);
}
