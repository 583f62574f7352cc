/*
 * Owns an io_context and threads that each call run() on it. The work guard keeps run() from
 * returning while the queue is empty. Destruction releases the guard, stops the context and joins
 * every thread.
 */
#include "runtime/worker_pool.h"

#include <system_error>

namespace velqa::runtime {

WorkerPool::WorkerPool(unsigned workers)
    : m_context(static_cast<int>(workers)), m_idle(m_context.get_executor()) {}

Expected<std::unique_ptr<WorkerPool>, platform::OsError> WorkerPool::start(unsigned workers) {
    // The pool is owned before any thread starts, so the error return destroys it and joins the
    // threads made so far.
    std::unique_ptr<WorkerPool> pool(new WorkerPool(workers));
    pool->m_threads.reserve(workers);
    try {
        for (unsigned i = 0; i < workers; ++i)
            pool->m_threads.emplace_back([context = &pool->m_context] { context->run(); });
    } catch (const std::system_error& failure) {
        // The pool's destructor stops and joins the workers made so far.
        return unexpected(platform::OsError::from_code(failure.code().value()));
    }
    return pool;
}

WorkerPool::~WorkerPool() {
    // The guard goes first so run() may return, and stop() makes every run() return without
    // waiting for queued work.
    m_idle.reset();
    m_context.stop();
    for (std::thread& thread : m_threads)
        thread.join();
}

}  // namespace velqa::runtime
