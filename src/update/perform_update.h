// The update procedure: reports its four values, ends the old launcher, downloads the package into
// a fresh temporary directory, opens it as a ZIP archive, deletes the old resource directory and
// launcher, extracts the package, removes the temporary directory, records the new version in the
// uninstall entry, verifies and starts the new launcher and ends the process with exit code 0.
// Every line goes to `lines`, which outlives the procedure.
//
// It suspends only inside the download. It never completes normally: the value it finishes with
// is the condition that ended the update task, whose message the caller writes to standard error.
#pragma once

#include <boost/asio/awaitable.hpp>

#include <string>

#include "update/line_sink.h"
#include "update/task_failure.h"

namespace velqa::update {

boost::asio::awaitable<TaskFailure> perform_update(std::string local_path,
                                                   std::string download_path,
                                                   std::string new_version,
                                                   std::string launcher_pid, LineSink& lines);

}  // namespace velqa::update
