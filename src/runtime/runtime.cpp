/*
 * Keeps one process-wide worker pool, which the first call to executor() or spawn_detached()
 * starts with one worker per hardware thread, and schedules detached coroutines on it. A
 * function-local static computes the start result once, pool or error, so a failed start is
 * reported again on every later call. An exception that escapes a spawned task is written to
 * standard error and goes no further.
 */
#include "runtime/runtime.h"

#include <boost/asio/co_spawn.hpp>

#include <algorithm>
#include <exception>
#include <string>
#include <thread>

#include "platform/console.h"
#include "runtime/worker_pool.h"

namespace velqa::runtime {
namespace {

const Expected<WorkerPool*, platform::OsError>& pool() {
    // Never destroyed: the process ends while tasks may still be running on it.
    static const auto instance = []() -> Expected<WorkerPool*, platform::OsError> {
        // hardware_concurrency() returns 0 when the count is unknown; max turns that into one
        // worker.
        auto started = WorkerPool::start(std::max(1u, std::thread::hardware_concurrency()));
        if (!started)
            return unexpected(started.error());
        return started->release();
    }();
    return instance;
}

}  // namespace

Expected<boost::asio::any_io_executor, platform::OsError> executor() {
    const auto& made = pool();
    if (!made)
        return unexpected(made.error());
    return (*made)->executor();
}

Expected<void, platform::OsError> spawn_detached(boost::asio::awaitable<void> task) {
    auto runtime = executor();
    if (!runtime)
        return unexpected(runtime.error());
    boost::asio::co_spawn(*runtime, std::move(task), [](std::exception_ptr failure) {
        if (!failure)
            return;
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception& error) {
            platform::write_stderr(std::string("task ended: ") + error.what() + "\n");
        } catch (...) {
            platform::write_stderr("task ended by an unknown failure\n");
        }
    });
    return {};
}

}  // namespace velqa::runtime
