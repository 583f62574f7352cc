// The worker pool under a thread limit, in a process of its own run as another user.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "support/child_process.h"
#include "support/scratch_folder.h"

namespace velqa::runtime {
namespace {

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
    const auto result = velqa::testing::run_unprivileged(
        "unshare",
        {"--user", "--map-root-user", "--", "prlimit", "--nproc=2", "--", probe.string(), "4"},
        {.environment = {{"ASAN_OPTIONS", "detect_leaks=0"}}});
    EXPECT_EQ(result.exit_code, 1) << result.err;
    EXPECT_EQ(result.out, "Resource temporarily unavailable (os error 11)\nthreads 1\n");
}

}  // namespace
}  // namespace velqa::runtime
