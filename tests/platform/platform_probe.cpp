// A helper program for the platform tests. It runs what must happen in another process: as the
// started program (echoing its arguments, streams, working directory, environment, signal state
// and inherited descriptors), as a process that ends itself, as an unprivileged remover of a
// tree, and as the process 1 of a fresh PID namespace that asks `kill` to end one of its own
// children.
#include <dirent.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>

#include "platform/directory.h"
#include "platform/process.h"

namespace {

using namespace velqa::platform;

int print_arguments(int argc, char** argv) {
    for (int i = 2; i < argc; ++i)
        std::cout << '[' << argv[i] << "]\n";
    return 0;
}

int print_streams() {
    std::cout << "cwd " << std::filesystem::current_path().string() << '\n';
    const char* value = std::getenv("VELQA_PROBE_VALUE");
    std::cout << "value " << (value ? value : "(unset)") << '\n';
    std::string line;
    std::getline(std::cin, line);
    std::cout << "stdin " << line << '\n';
    std::cerr << "to stderr\n";
    return 0;
}

int print_signals() {
    struct sigaction pipe_action {};
    ::sigaction(SIGPIPE, nullptr, &pipe_action);
    sigset_t blocked;
    ::sigprocmask(SIG_SETMASK, nullptr, &blocked);
    std::cout << "SIGPIPE " << (pipe_action.sa_handler == SIG_IGN ? "ignored" : "default") << '\n';
    std::cout << "SIGUSR1 " << (::sigismember(&blocked, SIGUSR1) ? "blocked" : "open") << '\n';
    return 0;
}

// What each descriptor it was started with beyond the three standard streams refers to.
int print_descriptors() {
    DIR* folder = ::opendir("/proc/self/fd");
    while (const dirent* entry = ::readdir(folder)) {
        const int fd = std::atoi(entry->d_name);
        if (entry->d_name[0] == '.' || fd <= 2 || fd == ::dirfd(folder))
            continue;
        std::error_code error;
        std::cout << "descriptor " << fd << " "
                  << std::filesystem::read_symlink(std::string("/proc/self/fd/") + entry->d_name,
                                                   error)
                         .string()
                  << '\n';
    }
    ::closedir(folder);
    return 0;
}

int end_itself() {
    std::atexit([] { std::fputs(" exit handlers ran", stdout); });
    std::fputs("buffered", stdout);  // stdout is a pipe here, so this sits in the buffer
    exit_process(7);
}

int remove_tree_at(const char* path) {
    auto removed = remove_tree(path);
    std::cout << (removed ? std::string("removed") : removed.error().text()) << '\n';
    return 0;
}

// The processes of this PID namespace other than process 1 and the given child.
int others_running(pid_t child) {
    int count = 0;
    DIR* proc = ::opendir("/proc");
    while (const dirent* entry = ::readdir(proc)) {
        const pid_t pid = static_cast<pid_t>(std::atoi(entry->d_name));
        if (pid > 1 && pid != child)
            ++count;
    }
    ::closedir(proc);
    return count;
}

std::string how_it_ended(int status) {
    if (WIFSIGNALED(status))
        return "signal " + std::to_string(WTERMSIG(status));
    return "exit " + std::to_string(WEXITSTATUS(status));
}

// `live` asks to end the own child; any other text is handed over as it stands.
int stop_launcher(std::string_view text) {
    // Refuse to run anywhere a fault could reach processes outside the test.
    if (::getpid() != 1 || ::getuid() == 0) {
        std::cout << "not sandboxed\n";
        return 99;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        for (;;)
            ::pause();
    }
    const std::string pid_text = text == "live" ? std::to_string(child) : std::string(text);
    auto stopped = stop_old_launcher(pid_text);
    std::cout << (stopped ? std::string("stop ok") : stopped.error().text()) << '\n';
    std::cout << "started " << others_running(child) << '\n';
    if (text == "live") {
        // Reap `kill` and the child, in whichever order they end. Should `kill` fail, end the
        // child here with another signal, so that the output tells the two apart.
        std::string killer = "none", ended;
        int status = 0;
        for (pid_t pid; (pid = ::waitpid(-1, &status, 0)) > 0;) {
            if (pid == child) {
                ended = how_it_ended(status);
                continue;
            }
            killer = how_it_ended(status);
            if (ended.empty() && killer != "exit 0")
                ::kill(child, SIGTERM);
        }
        std::cout << "kill " << killer << "\nchild " << ended << '\n';
        return 0;
    }
    int status = 0;
    std::cout << (::waitpid(child, &status, WNOHANG) == 0 ? "child alive" : "child gone") << '\n';
    ::kill(child, SIGKILL);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string_view mode = argc > 1 ? argv[1] : "";
    if (mode == "args")
        return print_arguments(argc, argv);
    if (mode == "streams")
        return print_streams();
    if (mode == "signals")
        return print_signals();
    if (mode == "descriptors")
        return print_descriptors();
    if (mode == "exit")
        return end_itself();
    if (mode == "remove-tree" && argc == 3)
        return remove_tree_at(argv[2]);
    if (mode == "stop-launcher" && argc == 3)
        return stop_launcher(argv[2]);
    std::cerr << "usage: velqa_platform_probe args|streams|signals|descriptors|exit|remove-tree "
                 "PATH|stop-launcher TEXT\n";
    return 2;
}
