#include "platform/standard_streams.h"

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>

namespace velqa::platform {

void fill_closed_standard_streams() {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        // Without a null device there is nothing better to put there: the descriptor stays closed.
        const int null = ::open("/dev/null", O_RDWR | O_NOCTTY);
        if (null < 0)
            return;
        if (null != fd) {
            ::dup2(null, fd);
            ::close(null);
        }
    }
}

}  // namespace velqa::platform
