// A fixed number of worker threads that run the work of one I/O context until the pool goes away.
// The pool is started whole or not at all: when a thread cannot be made (a thread limit, say), the
// ones already running are stopped and joined, and the reason comes back.
#pragma once

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>

#include <memory>
#include <thread>
#include <vector>

#include "base/expected.h"
#include "platform/os_error.h"

namespace velqa::runtime {

class WorkerPool {
  public:
    static Expected<std::unique_ptr<WorkerPool>, platform::OsError> start(unsigned workers);

    // Stops the work that is left and joins every worker.
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    boost::asio::any_io_executor executor() { return m_context.get_executor(); }

  private:
    explicit WorkerPool(unsigned workers);

    boost::asio::io_context m_context;
    // Keeps the workers waiting while no work is queued.
    boost::asio::executor_work_guard<boost::asio::io_context::executor_type> m_idle;
    std::vector<std::thread> m_threads;
};

}  // namespace velqa::runtime
