// Test helpers: a scratch folder removed at the end, and a program run to its end with its
// standard streams captured.
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/scratch_folder.h"

namespace velqa::testing {

inline std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

inline void write_file(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

struct RunResult {
    int exit_code;  // -1 when a signal ended the program
    int signal;
    std::string out;
    std::string err;
};

// Runs `argv` with the environment as it is plus `environment` ("NAME=value"), feeding `input`
// on standard input, and waits for it.
inline RunResult run_program(const std::vector<std::string>& argv,
                             const std::vector<std::string>& environment = {},
                             const std::string& input = "") {
    const ScratchFolder streams;
    write_file(streams.path() / "in", input);
    const pid_t child = ::fork();
    if (child == 0) {
        const auto redirect = [](const std::filesystem::path& path, int flags, int target) {
            const int fd = ::open(path.c_str(), flags, 0600);
            if (fd < 0 || ::dup2(fd, target) < 0)
                ::_exit(126);
            ::close(fd);
        };
        redirect(streams.path() / "in", O_RDONLY, STDIN_FILENO);
        redirect(streams.path() / "out", O_WRONLY | O_CREAT | O_TRUNC, STDOUT_FILENO);
        redirect(streams.path() / "err", O_WRONLY | O_CREAT | O_TRUNC, STDERR_FILENO);
        for (const std::string& entry : environment)
            ::putenv(const_cast<char*>(entry.c_str()));
        std::vector<char*> args;
        for (const std::string& arg : argv)
            args.push_back(const_cast<char*>(arg.c_str()));
        args.push_back(nullptr);
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
    }
    return RunResult{WIFEXITED(status) ? WEXITSTATUS(status) : -1,
                     WIFSIGNALED(status) ? WTERMSIG(status) : 0, read_file(streams.path() / "out"),
                     read_file(streams.path() / "err")};
}

}  // namespace velqa::testing
