// Runs a piece of a test in a forked child whose standard streams are pipes, so that a program it
// starts inherits them, and hands back what reached them.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "base/expected.h"
#include "platform/os_error.h"

namespace velqa::platform::testing {

struct Streams {
    std::string out, err, note;
};

// `note` is a fourth pipe, written by the child after `body` returned and read before anything
// reaches the child's standard input: a start that waited for the program would never get there.
inline Streams run_with_pipes(const std::function<void(int note)>& body, const std::string& input) {
    int in[2], out[2], err[2], note[2];
    for (int* fds : {in, out, err, note})
        EXPECT_EQ(::pipe2(fds, O_CLOEXEC), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(in[0], STDIN_FILENO);
        ::dup2(out[1], STDOUT_FILENO);
        ::dup2(err[1], STDERR_FILENO);
        body(note[1]);
        ::_exit(0);
    }
    for (int fd : {in[0], out[1], err[1], note[1]})
        ::close(fd);
    auto drain = [](int fd) {
        std::string text;
        char buffer[4096];
        for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
            text.append(buffer, n);
        ::close(fd);
        return text;
    };
    Streams streams;
    streams.note = drain(note[0]);
    EXPECT_EQ(::write(in[1], input.data(), input.size()), static_cast<ssize_t>(input.size()));
    ::close(in[1]);
    streams.out = drain(out[0]);
    streams.err = drain(err[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    return streams;
}

// Writes "started" or the start's error text into `note`.
inline void tell(int note, const Expected<void, OsError>& started) {
    const std::string text = started ? "started" : started.error().text();
    EXPECT_GT(::write(note, text.data(), text.size()), 0);
}

}  // namespace velqa::platform::testing
