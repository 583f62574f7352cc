// Empties the web-view data folder "<local app data>/<identifier>/EBWebView" of one application,
// except the page storage "Default/Local Storage"; the data folder and "Default" themselves stay.
// Every step is reported through `lines`.
//
// The outer result ends the update task (no local application-data folder; a folder whose name is
// not valid text). The inner one is the cleaning's own outcome, which the caller prints and passes
// over: a folder that cannot be listed, an entry that cannot be read, a file that cannot be
// deleted. A folder tree that cannot be removed is printed here and does not fail the cleaning.
#pragma once

#include <string_view>

#include "base/expected.h"
#include "update/line_sink.h"
#include "update/task_failure.h"
#include "update/updater_error.h"

namespace velqa::update {

using CleaningOutcome = Expected<void, UpdaterError>;

TaskResult<CleaningOutcome> remove_web_view_directory(std::string_view identifier, LineSink& lines);

}  // namespace velqa::update
