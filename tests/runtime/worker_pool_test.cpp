#include "runtime/worker_pool.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <boost/asio/post.hpp>

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <set>
#include <thread>

#include "platform/program_runner.h"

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
    EXPECT_FALSE(threads.contains(std::this_thread::get_id()));
}

// A thread limit that lets the process make one thread more than the main one: the first worker
// starts and the second cannot. The pool then ends the one it made and reports the reason.
TEST(WorkerPool, UnderAThreadLimitNoWorkerIsLeftRunning) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to drop to another user, whom the limit binds";
    // A copy the other user can run wherever the build folder lies.
    const velqa::testing::ScratchFolder scratch;
    std::filesystem::permissions(scratch.path(), std::filesystem::perms(0755));
    const auto probe = scratch / "velqa_runtime_probe";
    std::filesystem::copy_file(VELQA_RUNTIME_PROBE, probe);
    // A user namespace of its own counts only this process's threads against the limit.
    const auto result = velqa::testing::run_program(
        {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--", "unshare", "--user",
         "--map-root-user", "--", "prlimit", "--nproc=2", "--", probe.string(), "4"},
        {"ASAN_OPTIONS=detect_leaks=0"});
    EXPECT_EQ(result.exit_code, 1) << result.err;
    EXPECT_EQ(result.out, "Resource temporarily unavailable (os error 11)\nthreads 1\n");
}

}  // namespace
}  // namespace velqa::runtime
