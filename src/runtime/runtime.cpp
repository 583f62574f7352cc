#include "runtime/runtime.h"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/thread_pool.hpp>

#include <exception>
#include <string>
#include <thread>

#include "platform/console.h"

namespace velqa::runtime {
namespace {

boost::asio::thread_pool& pool() {
    // Never destroyed: the process ends while tasks may still be running on it.
    static auto* const instance =
        new boost::asio::thread_pool(std::max(1u, std::thread::hardware_concurrency()));
    return *instance;
}

}  // namespace

boost::asio::any_io_executor executor() {
    return pool().get_executor();
}

void spawn_detached(boost::asio::awaitable<void> task) {
    boost::asio::co_spawn(executor(), std::move(task), [](std::exception_ptr failure) {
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
}

}  // namespace velqa::runtime
