/*
 * Tests write_stdout inside forked children, so that redirected or closed standard output affects
 * only the child. The test reads the result from a pipe or from the child's exit status.
 * capture_child_stdout reads until every write end is closed, then requires the child to exit with
 * status 0.
 */
#include "platform/console.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

namespace velqa::platform {
namespace {

// Runs `body` in a child whose standard output is a pipe; returns everything it wrote.
template <typename Body>
std::string capture_child_stdout(Body body) {
    int fds[2];
    EXPECT_EQ(::pipe(fds), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(fds[1], STDOUT_FILENO);
        ::close(fds[0]);
        ::close(fds[1]);
        body();
        ::_exit(0);
    }
    ::close(fds[1]);
    std::string out;
    char buffer[65536];
    // read returns 0 only once every write end is closed, which is why the parent's own copy is
    // closed first.
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;)
        out.append(buffer, n);
    ::close(fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    return out;
}

TEST(Console, LinesOfManyThreadsNeverInterleave) {
    // Eight threads write 200 lines each, so 1600 lines are expected in all.
    constexpr int kThreads = 8, kLines = 2000;
    const std::string out = capture_child_stdout([] {
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([t] {
                // Long lines exceed the pipe's atomic size, so only our own locking keeps them
                // whole.
                const std::string line = "thread " + std::to_string(t) + " " +
                                         std::string(5000 + t, static_cast<char>('a' + t)) + "\n";
                for (int i = 0; i < kLines / 10; ++i)
                    write_stdout(line);
            });
        }
        for (auto& thread : threads)
            thread.join();
    });
    std::size_t lines = 0;
    // Each line must be exactly one thread's text. line[7] is the digit after "thread ", and the
    // rest must match that thread's length and letter, which a line spliced from two threads would
    // not.
    for (std::size_t start = 0; start < out.size();) {
        const std::size_t end = out.find('\n', start);
        ASSERT_NE(end, std::string::npos);
        const std::string line = out.substr(start, end - start);
        const int t = line[7] - '0';
        ASSERT_EQ(line, "thread " + std::to_string(t) + " " +
                            std::string(5000 + t, static_cast<char>('a' + t)));
        ++lines;
        start = end + 1;
    }
    EXPECT_EQ(lines, static_cast<std::size_t>(kThreads * kLines / 10));
}

TEST(Console, ClosedOrBrokenOutputIsNoFailure) {
    // The child carries the broken and closed streams and any fatal signal, so the test process is
    // untouched. Exiting with status 0 shows that neither write killed the child.
    const pid_t child = ::fork();
    if (child == 0) {
        int fds[2];
        if (::pipe(fds) != 0)
            ::_exit(3);
        ::dup2(fds[1], STDOUT_FILENO);
        ::close(fds[0]);  // nobody reads: writes fail with EPIPE, and SIGPIPE must not kill us
        ::close(fds[1]);
        write_stdout("lost\n");
        ::close(STDOUT_FILENO);  // no stream at all: EBADF
        write_stdout("lost too\n");
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace velqa::platform
