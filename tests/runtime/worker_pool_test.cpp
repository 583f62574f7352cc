/*
 * Checks that a pool started with N workers runs N posted jobs at the same time, on threads other
 * than the caller's.
 */
#include "runtime/worker_pool.h"

#include <gtest/gtest.h>

#include <boost/asio/post.hpp>

#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>

namespace velqa::runtime {
namespace {

TEST(WorkerPool, RunsWorkOnEveryWorkerAtOnce) {
    constexpr unsigned workers = 3;
    auto pool = WorkerPool::start(workers);
    ASSERT_TRUE(pool) << pool.error().text();

    // Each piece of work waits until all of them run: only three workers at once get there.
    std::mutex lock;
    std::condition_variable all_in;
    std::set<std::thread::id> threads;
    for (unsigned i = 0; i < workers; ++i) {
        // Each job blocks until all three have registered, so with fewer workers running at once
        // the count never reaches three and the wait below times out after 30 seconds.
        boost::asio::post((*pool)->executor(), [&] {
            std::unique_lock guard(lock);
            threads.insert(std::this_thread::get_id());
            all_in.notify_all();
            all_in.wait(guard, [&] { return threads.size() == workers; });
        });
    }
    std::unique_lock guard(lock);
    EXPECT_TRUE(all_in.wait_for(guard, std::chrono::seconds(30),
                                [&] { return threads.size() == workers; }));
    // The caller's own thread must not be among them.
    EXPECT_FALSE(threads.contains(std::this_thread::get_id()));
}

}  // namespace
}  // namespace velqa::runtime
