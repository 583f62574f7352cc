/*
 * POSIX side of the platform test helpers. It holds the close-on-exec check and plain file
 * writing. It also runs a program unprivileged inside a fresh PID namespace and prepares files and
 * a helper copy for the unprivileged user.
 */
#include "platform_test_support.h"

#include "platform/file_handle_check.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace velqa::platform::testing {

bool stays_in_this_process(const File& file) {
    // With FD_CLOEXEC set, an exec in this process closes the descriptor, so programs started from
    // here do not inherit it.
    return (::fcntl(static_cast<int>(file.native_handle()), F_GETFD) & FD_CLOEXEC) != 0;
}

void write_text(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

Finished run_unprivileged_in_pid_namespace(const std::string& program,
                                           const std::vector<std::string>& arguments) {
    // With --fork, unshare makes the command the first process of the new PID namespace, and
    // --mount-proc gives it a /proc that shows only that namespace.
    std::vector<std::string> command = {"--pid", "--fork", "--mount-proc", "--"};
    const auto unprivileged = velqa::testing::unprivileged_command(program, arguments);
    command.insert(command.end(), unprivileged.begin(), unprivileged.end());
    return run_program("unshare", command);
}

void give_to_nobody(const std::filesystem::path& path) {
    if (::lchown(path.c_str(), kNobody, kNobody) != 0)
        throw std::runtime_error("lchown failed");
}

std::string probe_for_nobody(const ScratchFolder& scratch) {
    const std::filesystem::path copy = scratch / "velqa_platform_probe";
    // The copy is made once per scratch folder and given mode 0755 so that the unprivileged user
    // can run it.
    if (!std::filesystem::exists(copy))
        std::filesystem::copy_file(VELQA_PLATFORM_PROBE, copy);
    ::chmod(copy.c_str(), 0755);
    return copy.string();
}

void AsNobody::SetUp() {
    if (::geteuid() != 0)
        GTEST_SKIP() << "dropping to another user needs root";
}

}  // namespace velqa::platform::testing
