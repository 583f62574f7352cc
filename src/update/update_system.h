// What the update procedure asks of the system beyond files, the network, the archive and the
// registry: ending the old launcher, naming the temporary directory, verifying and starting the
// new launcher, and ending the process. The programs use the system's own services; tests put a
// stand-in in, so that the whole procedure runs inside a test process.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "base/expected.h"
#include "platform/os_error.h"

namespace velqa::update {

// Which part of starting the new launcher failed.
enum class LaunchStep { SignatureCheck, Start };

struct LaunchFailure {
    LaunchStep step;
    platform::OsError error;
};

class UpdateSystem {
  public:
    // Asks the system to end the old launcher without waiting for it; fails only when that
    // request cannot be started.
    virtual Expected<void, platform::OsError> stop_old_launcher(std::string_view process_id) = 0;

    // A fresh temporary directory's path (the directory is not made here).
    virtual std::filesystem::path temporary_directory_path() = 0;

    // Checks the code signature of the launcher at `launcher_path` and starts exactly that file,
    // without arguments and without waiting for it.
    virtual Expected<void, LaunchFailure> start_new_launcher(const std::string& launcher_path) = 0;

    // Ends the process with every thread. The system's own never returns; a stand-in that does
    // lets the procedure return.
    virtual void exit_process(int code) = 0;

  protected:
    ~UpdateSystem() = default;
};

// The system's own services.
UpdateSystem& system_services();

}  // namespace velqa::update
