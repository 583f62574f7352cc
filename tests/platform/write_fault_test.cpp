// The whole-buffer write against a descriptor whose writes this test scripts: partial writes,
// interruptions, and a write that accepts nothing, which no ordinary file produces on demand.
// This binary replaces `write` for itself only, so it stays apart from the other tests.
#include <gtest/gtest.h>

#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <deque>
#include <string>

#include "platform/file.h"

namespace {

int g_scripted_fd = -1;
std::deque<long> g_script;  // per call: bytes to accept, or -EINTR
std::string g_accepted;

}  // namespace

extern "C" ssize_t write(int fd, const void* data, size_t size) {
    if (fd != g_scripted_fd || g_script.empty())
        return ::syscall(SYS_write, fd, data, size);
    const long step = g_script.front();
    g_script.pop_front();
    if (step < 0) {
        errno = static_cast<int>(-step);
        return -1;
    }
    const size_t taken = std::min(size, static_cast<size_t>(step));
    g_accepted.append(static_cast<const char*>(data), taken);
    return static_cast<ssize_t>(taken);
}

namespace velqa::platform {
namespace {

struct Case {
    const char* name;
    std::deque<long> script;
    std::string accepted;
    std::string error;  // empty: success
};

TEST(WriteAll, FollowsPartialAndInterruptedWrites) {
    const Case cases[] = {
        {"whole at once", {100}, "0123456789", ""},
        {"partial writes repeated", {3, 3, 100}, "0123456789", ""},
        {"interruptions retried", {-EINTR, 4, -EINTR, 100}, "0123456789", ""},
        {"nothing accepted", {4, 0}, "0123", "failed to write whole buffer"},
        {"an error", {2, -EIO}, "01", "Input/output error (os error 5)"},
    };
    for (const Case& c : cases) {
        File file = File::adopt(::dup(STDERR_FILENO));
        g_scripted_fd = static_cast<int>(file.native_handle());
        g_script = c.script;
        g_accepted.clear();
        auto written = file.write_all("0123456789");
        g_scripted_fd = -1;
        EXPECT_EQ(g_accepted, c.accepted) << c.name;
        if (c.error.empty()) {
            EXPECT_TRUE(written) << c.name;
        } else {
            ASSERT_FALSE(written) << c.name;
            EXPECT_EQ(written.error().text(), c.error) << c.name;
        }
    }
}

}  // namespace
}  // namespace velqa::platform
