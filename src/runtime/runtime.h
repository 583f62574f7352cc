// The process's multi-threaded asynchronous runtime: one worker thread per hardware thread, made
// on first use and kept until the process ends. It is made whole or not at all; when it cannot be
// made (a thread limit, say), no worker runs, the reason comes back, and it is not tried again.
#pragma once

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>

#include "base/expected.h"
#include "platform/os_error.h"

namespace velqa::runtime {

// The runtime's executor, making the runtime on first use.
Expected<boost::asio::any_io_executor, platform::OsError> executor();

// Schedules the task on a worker thread, detached: nobody waits for it or reads its result.
// A task that ends with an exception is released; the message goes to standard error.
// Fails only when the runtime cannot be made; the task is then dropped unstarted.
Expected<void, platform::OsError> spawn_detached(boost::asio::awaitable<void> task);

}  // namespace velqa::runtime
