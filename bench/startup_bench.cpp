// Start-up benchmark: from the exec of a program to the first frame that shows the waiting card,
// under a private Xvfb, for the updater and for a minimal WebKitGTK program that opens the same
// built page, in turn, several rounds. Prints the median times, their ratio and the median peak
// resident memory of each program's own process and of its web view's processes.
//
// The card counts as shown once the screen, where a 400 × 400 window at the centre has its page,
// shows the card's colour at the centre, the logo's amber across it and the text colour along the
// heading and the line below the symbol. Each run has a home folder of its own, so both programs
// start with no web-view data. This process takes in the orphaned web-view processes when a
// program ends (a child subreaper), so that their peaks come with their exit.
//
// Usage: velqa-startup-bench <rounds> <work folder> <program> [<argument>...] -- <reference>
//        [<argument>...]
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int screen_width = 1280;
constexpr int screen_height = 1024;
constexpr int window_x = (screen_width - 400) / 2;
constexpr int window_y = (screen_height - 400) / 2;

struct Rgb {
    int r, g, b;
};

constexpr Rgb card{0x18, 0x19, 0x20};
constexpr Rgb amber{0xf5, 0x9e, 0x0b};
constexpr Rgb text{0xb3, 0xb4, 0xb5};

// One row of the window's page: how many of its pixels come near `colour`.
struct RowCheck {
    int y, x, width;
    Rgb colour;
    int tolerance;
    int at_least;
};

// The centre, the logo's disc and word, the heading, the line below the symbol.
constexpr RowCheck card_checks[] = {
    {200, 200, 1, card, 8, 1},
    {100, 40, 320, amber, 40, 100},
    {243, 100, 200, text, 60, 20},
    {341, 40, 320, text, 60, 30},
};

struct Command {
    std::vector<std::string> argv;
};

struct Sample {
    double seconds = 0;
    long own_kib = 0;  // peak resident memory of the program's process
    long web_kib = 0;  // the sum of the peaks of the processes it started
};

[[noreturn]] void fail(const std::string& why) {
    std::fprintf(stderr, "velqa-startup-bench: %s\n", why.c_str());
    std::exit(1);
}

std::vector<char*> pointers(std::vector<std::string>& texts) {
    std::vector<char*> result;
    for (auto& text : texts)
        result.push_back(text.data());
    result.push_back(nullptr);
    return result;
}

pid_t spawn(std::vector<std::string> argv, std::vector<std::string> environment) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    auto args = pointers(argv);
    auto envp = pointers(environment);
    pid_t pid = -1;
    const int failed = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0)
        fail("cannot start " + argv[0]);
    return pid;
}

// Xvfb on a display number it picks itself; its process id and the display's name.
std::pair<pid_t, std::string> start_x_server() {
    int fds[2];
    if (::pipe(fds) != 0)
        fail("pipe");
    std::vector<std::string> argv = {
        "Xvfb",
        "-displayfd",
        std::to_string(fds[1]),
        "-screen",
        "0",
        std::to_string(screen_width) + "x" + std::to_string(screen_height) + "x24",
        "-nolisten",
        "tcp",
        "-noreset"};
    auto args = pointers(argv);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int failed = posix_spawnp(&pid, "Xvfb", &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (failed != 0)
        fail("cannot start Xvfb");
    std::string number;
    char c;
    while (::read(fds[0], &c, 1) == 1 && c != '\n')
        number += c;
    ::close(fds[0]);
    if (number.empty())
        fail("Xvfb named no display");
    return {pid, ":" + number};
}

bool near(unsigned long pixel, const Rgb& colour, int tolerance) {
    const int r = static_cast<int>((pixel >> 16) & 0xff);
    const int g = static_cast<int>((pixel >> 8) & 0xff);
    const int b = static_cast<int>(pixel & 0xff);
    return std::abs(r - colour.r) + std::abs(g - colour.g) + std::abs(b - colour.b) <= tolerance;
}

bool card_shown(Display* display) {
    const Window root = DefaultRootWindow(display);
    for (const RowCheck& check : card_checks) {
        XImage* row = XGetImage(display, root, window_x + check.x, window_y + check.y,
                                static_cast<unsigned>(check.width), 1, AllPlanes, ZPixmap);
        if (!row)
            return false;
        int count = 0;
        for (int x = 0; x < check.width; ++x)
            count += near(XGetPixel(row, x, 0), check.colour, check.tolerance) ? 1 : 0;
        XDestroyImage(row);
        if (count < check.at_least)
            return false;
    }
    return true;
}

std::vector<std::string> run_environment(const std::string& display,
                                         const std::filesystem::path& home) {
    std::vector<std::string> result;
    for (char** entry = environ; *entry; ++entry) {
        const std::string line = *entry;
        const std::string name = line.substr(0, line.find('='));
        if (name != "DISPLAY" && name != "WAYLAND_DISPLAY" && name != "HOME" &&
            !name.starts_with("XDG_")) {
            result.push_back(line);
        }
    }
    for (const auto& [name, value] : {std::pair<std::string, std::filesystem::path>{"HOME", home},
                                      {"XDG_DATA_HOME", home / "data"},
                                      {"XDG_CACHE_HOME", home / "cache"},
                                      {"XDG_CONFIG_HOME", home / "config"}}) {
        result.push_back(name + "=" + value.string());
    }
    result.push_back("DISPLAY=" + display);
    result.push_back("NO_AT_BRIDGE=1");
    return result;
}

// This process's children but the X server: the program, and once it has ended, what it left.
std::vector<pid_t> children_besides(pid_t x_server) {
    std::vector<pid_t> children;
    const std::string self = std::to_string(::getpid());
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::FILE* stat = std::fopen((entry.path() / "stat").c_str(), "r");
        if (!stat)
            continue;
        char line[1024] = {};
        const bool read = std::fgets(line, sizeof line, stat) != nullptr;
        std::fclose(stat);
        // "pid (name) state ppid ...": the name may hold blanks, so look from the last ")".
        const std::string fields = read ? line : "";
        const std::size_t close = fields.rfind(')');
        if (close == std::string::npos)
            continue;
        const std::size_t ppid = fields.find(' ', close + 2);
        const pid_t pid = std::stoi(name);
        if (ppid != std::string::npos &&
            fields.compare(ppid + 1, self.size() + 1, self + " ") == 0 && pid != x_server) {
            children.push_back(pid);
        }
    }
    return children;
}

// Ends the program and takes in every process of its as it ends (the program's own, then the
// orphans it leaves), adding up their peaks. What is still there after 20 seconds is killed.
void end_and_collect(pid_t program, pid_t x_server, Sample& sample) {
    ::kill(program, SIGTERM);
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    for (;;) {
        int status = 0;
        rusage usage{};
        const pid_t done = ::wait4(-1, &status, WNOHANG, &usage);
        if (done == x_server)
            fail("Xvfb ended");
        if (done > 0) {
            (done == program ? sample.own_kib : sample.web_kib) += usage.ru_maxrss;
            continue;
        }
        const auto left = children_besides(x_server);
        if (left.empty())
            return;
        if (Clock::now() > deadline) {
            for (const pid_t pid : left)
                ::kill(pid, SIGKILL);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

Sample run_once(const Command& command, const std::string& display, Display* connection,
                pid_t x_server, const std::filesystem::path& home) {
    std::filesystem::remove_all(home);
    std::filesystem::create_directories(home);
    const auto environment = run_environment(display, home);
    Sample sample;
    const auto start = Clock::now();
    const pid_t program = spawn(command.argv, environment);
    const auto deadline = start + std::chrono::seconds(60);
    while (!card_shown(connection)) {
        if (Clock::now() > deadline)
            fail(command.argv[0] + " showed no card within a minute");
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    sample.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    end_and_collect(program, x_server, sample);
    std::filesystem::remove_all(home);
    // The next run starts from an empty screen.
    while (card_shown(connection))
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return sample;
}

template <typename Field>
double median(std::vector<Sample> samples, Field field) {
    std::sort(samples.begin(), samples.end(),
              [&](const Sample& a, const Sample& b) { return a.*field < b.*field; });
    const std::size_t n = samples.size();
    const auto value = [&](std::size_t i) { return static_cast<double>(samples[i].*field); };
    return n % 2 ? value(n / 2) : (value(n / 2 - 1) + value(n / 2)) / 2;
}

void print_row(const char* name, const std::vector<Sample>& samples) {
    std::printf("  %-28s %7.3f s %10.1f MiB %14.1f MiB\n", name, median(samples, &Sample::seconds),
                median(samples, &Sample::own_kib) / 1024, median(samples, &Sample::web_kib) / 1024);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 6)
        fail(
            "usage: velqa-startup-bench <rounds> <work folder> <program> [<argument>...] -- "
            "<reference> [<argument>...]");
    const int rounds = std::atoi(argv[1]);
    const std::filesystem::path work = argv[2];
    Command ours;
    Command reference;
    Command* filling = &ours;
    for (int i = 3; i < argc; ++i) {
        if (std::string(argv[i]) == "--" && filling == &ours) {
            filling = &reference;
            continue;
        }
        filling->argv.push_back(argv[i]);
    }
    if (rounds < 1 || ours.argv.empty() || reference.argv.empty())
        fail("a number of rounds, the program and the reference are needed");

    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
    const auto [x_server, display] = start_x_server();
    Display* connection = XOpenDisplay(display.c_str());
    if (!connection)
        fail("cannot open " + display);

    std::vector<Sample> our_samples;
    std::vector<Sample> reference_samples;
    for (int round = 0; round < rounds; ++round) {
        // In turn, so that a slower moment of the machine falls on both.
        our_samples.push_back(run_once(ours, display, connection, x_server,
                                       work / ("ours-" + std::to_string(round))));
        reference_samples.push_back(run_once(reference, display, connection, x_server,
                                             work / ("reference-" + std::to_string(round))));
    }
    XCloseDisplay(connection);
    ::kill(x_server, SIGTERM);
    ::waitpid(x_server, nullptr, 0);

    const double our_time = median(our_samples, &Sample::seconds);
    const double reference_time = median(reference_samples, &Sample::seconds);
    std::printf("Start-up to the first frame of the card, median of %d runs under Xvfb:\n", rounds);
    std::printf("  %-28s %9s %14s %18s\n", "", "time", "own peak RSS", "web view's peaks");
    print_row("velqa-launcher-updater", our_samples);
    print_row("minimal WebKitGTK program", reference_samples);
    std::printf("  ratio %.2f (bar: at most 1.15)%s\n", our_time / reference_time,
                our_time / reference_time <= 1.15 ? "" : ": misses the bar");
    return 0;
}
