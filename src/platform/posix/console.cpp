#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <mutex>

#include "platform/console.h"

namespace velqa::platform {
namespace {

// A vanished reader must not kill the process: the write then fails with EPIPE instead.
void ignore_broken_pipe_once() {
    static const bool ignored = [] {
        std::signal(SIGPIPE, SIG_IGN);
        return true;
    }();
    (void)ignored;
}

void write_whole(int fd, std::mutex& lock, std::string_view text) {
    ignore_broken_pipe_once();
    const std::lock_guard guard(lock);
    while (!text.empty()) {
        const ssize_t written = ::write(fd, text.data(), text.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;  // EPIPE, EBADF and the like: the line is dropped
        text.remove_prefix(static_cast<std::size_t>(written));
    }
}

}  // namespace

void write_stdout(std::string_view text) {
    static std::mutex lock;
    write_whole(STDOUT_FILENO, lock, text);
}

void write_stderr(std::string_view text) {
    static std::mutex lock;
    write_whole(STDERR_FILENO, lock, text);
}

}  // namespace velqa::platform
