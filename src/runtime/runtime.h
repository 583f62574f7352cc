// The process's multi-threaded asynchronous runtime: worker threads that run coroutines, created
// at the first spawn and kept until the process ends.
#pragma once

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>

namespace velqa::runtime {

// The runtime's executor, creating the runtime (one worker per hardware thread) on first use.
boost::asio::any_io_executor executor();

// Schedules the task on a worker thread, detached: nobody waits for it or reads its result.
// A task that ends with an exception is released; the message goes to standard error.
void spawn_detached(boost::asio::awaitable<void> task);

}  // namespace velqa::runtime
