#include "platform_test_support.h"

#include "platform/file_handle_check.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace velqa::platform::testing {

bool stays_in_this_process(const File& file) {
    return (::fcntl(static_cast<int>(file.native_handle()), F_GETFD) & FD_CLOEXEC) != 0;
}

void write_text(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

ChildResult run_captured(const std::vector<std::string>& argv) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(fds[1], STDOUT_FILENO);
        std::vector<char*> args;
        for (const std::string& arg : argv)
            args.push_back(const_cast<char*>(arg.c_str()));
        args.push_back(nullptr);
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
    ::close(fds[1]);
    ChildResult result;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;)
        result.output.append(buffer, n);
    ::close(fds[0]);
    ::waitpid(child, &result.status, 0);
    return result;
}

ChildResult run_unprivileged(std::vector<std::string> argv) {
    const std::string id = std::to_string(kNobody);
    argv.insert(argv.begin(),
                {"setpriv", "--reuid=" + id, "--regid=" + id, "--clear-groups", "--"});
    return run_captured(argv);
}

ChildResult run_unprivileged_in_pid_namespace(std::vector<std::string> argv) {
    const std::string id = std::to_string(kNobody);
    argv.insert(argv.begin(), {"unshare", "--pid", "--fork", "--mount-proc", "--", "setpriv",
                               "--reuid=" + id, "--regid=" + id, "--clear-groups", "--"});
    return run_captured(argv);
}

bool exited_with(const ChildResult& result, int code) {
    return WIFEXITED(result.status) && WEXITSTATUS(result.status) == code;
}

void give_to_nobody(const std::filesystem::path& path) {
    if (::lchown(path.c_str(), kNobody, kNobody) != 0)
        throw std::runtime_error("lchown failed");
}

std::string probe_for_nobody(const ScratchFolder& scratch) {
    const std::filesystem::path copy = scratch / "velqa_platform_probe";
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
