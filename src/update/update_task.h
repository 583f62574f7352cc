// The background task of one update: empties the web-view data folders of the launcher's three
// application identifiers, reads the four argument values and runs the update procedure, which
// ends the process once the new launcher is started. A condition it cannot go on from ends only
// the task, with its message on standard error. Its lines go to `lines`, and the procedure asks
// `system` for what it needs of the system; both outlive the task.
#pragma once

#include <boost/asio/awaitable.hpp>

#include "update/line_sink.h"
#include "update/option_map.h"
#include "update/update_system.h"

namespace velqa::update {

boost::asio::awaitable<void> update_task(OptionMap options, UpdateSystem& system, LineSink& lines);

}  // namespace velqa::update
