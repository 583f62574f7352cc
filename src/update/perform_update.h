// The update procedure: reports its four values, ends the old launcher, downloads the package into
// a fresh temporary directory, opens it as a ZIP archive, deletes the old resource directory and
// launcher, extracts the package, removes the temporary directory, records the new version in the
// uninstall entry, verifies and starts the new launcher and ends the process with exit code 0.
// Every line goes to `lines`; what it asks of the system beyond files, the network, the archive
// and the registry goes to `system`. Both outlive the procedure.
//
// It suspends only inside the download. With the system's own services it never completes
// normally: it finishes only with the condition that ended the update task, whose message the
// caller writes to standard error. A stand-in system whose exit returns lets it finish with
// success after the exit.
#pragma once

#include <boost/asio/awaitable.hpp>

#include <string>

#include "update/line_sink.h"
#include "update/task_failure.h"
#include "update/update_system.h"

namespace velqa::update {

boost::asio::awaitable<TaskResult<void>> perform_update(std::string local_path,
                                                        std::string download_path,
                                                        std::string new_version,
                                                        std::string launcher_pid,
                                                        UpdateSystem& system, LineSink& lines);

}  // namespace velqa::update
