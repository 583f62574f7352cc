#include "platform/standard_streams.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace velqa::platform {
namespace {

// What descriptors 0 to 2 are after the call: "null" for the null device, "kept" for the pipe the
// child was given, "closed"; then the descriptor the next opened file gets.
std::string streams_after_filling(const std::vector<int>& closed) {
    int report[2];
    int kept[2];
    EXPECT_EQ(::pipe2(report, O_CLOEXEC), 0);
    EXPECT_EQ(::pipe(kept), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        for (int fd = 0; fd <= 2; ++fd)
            ::dup2(kept[1], fd);
        for (int fd : closed)
            ::close(fd);
        fill_closed_standard_streams();
        struct stat null_device {};
        ::stat("/dev/null", &null_device);
        std::string text;
        for (int fd = 0; fd <= 2; ++fd) {
            struct stat info {};
            if (::fstat(fd, &info) != 0)
                text += "closed ";
            else if (S_ISCHR(info.st_mode) && info.st_rdev == null_device.st_rdev)
                text += "null ";
            else
                text += "kept ";
        }
        text += std::to_string(::open("/dev/null", O_RDONLY));
        (void)!::write(report[1], text.data(), text.size());
        ::_exit(0);
    }
    ::close(report[1]);
    ::close(kept[0]);
    ::close(kept[1]);
    std::string out;
    char buffer[256];
    for (ssize_t n; (n = ::read(report[0], buffer, sizeof buffer)) > 0;)
        out.append(buffer, static_cast<std::size_t>(n));
    ::close(report[0]);
    ::waitpid(child, nullptr, 0);
    return out;
}

TEST(StandardStreams, EveryClosedOneGetsTheNullDeviceAndTheOpenOnesAreKept) {
    struct Case {
        std::vector<int> closed;
        std::string expected;
    };
    // The next file opened after the call never lands on 0 to 2; the pipe's own descriptors are
    // closed in the child, so it gets 3 or above.
    const Case cases[] = {
        {{}, "kept kept kept "},  {{0}, "null kept kept "},    {{1}, "kept null kept "},
        {{2}, "kept kept null "}, {{1, 2}, "kept null null "}, {{0, 1, 2}, "null null null "},
    };
    for (const Case& c : cases) {
        const std::string found = streams_after_filling(c.closed);
        EXPECT_TRUE(found.starts_with(c.expected)) << found;
        EXPECT_GE(std::stoi(found.substr(c.expected.size())), 3) << found;
    }
}

}  // namespace
}  // namespace velqa::platform
