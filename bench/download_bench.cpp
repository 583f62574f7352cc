// Downloads one address with download_package and with curl, in turn, several rounds, and prints
// the wall times, the median ratio (ours / curl) and this process's peak resident memory.
// Usage: velqa_bench_download <address> <folder> <rounds>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "update/download_package.h"

namespace {

using Clock = std::chrono::steady_clock;

// Measures on the steady clock, so changes to the wall clock during a round do not skew the
// figures.
double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Times one download_package run on a fresh io_context. The clock starts after the context is
// built and stops when io.run() returns. A failed download is reported on stderr, but its time is
// still returned and counted.
double ours(const std::string& address, const std::string& folder) {
    boost::asio::io_context io;
    bool ok = false;
    const auto start = Clock::now();
    boost::asio::co_spawn(
        io,
        [&]() -> boost::asio::awaitable<void> {
            auto result = co_await velqa::update::download_package(address, folder,
                                                                   velqa::update::console_lines());
            // Failure can come at two levels: the call as a whole, or its written part. Success
            // needs both to hold values.
            ok = result.has_value() && result->written.has_value();
            if (!ok) {
                // If the outer result holds a value, the failure must be in written, so that
                // error's text is printed; otherwise the outer error's is.
                std::fprintf(stderr, "%s\n",
                             result ? result->written.error().text().c_str()
                                    : result.error().text().c_str());
            }
        },
        boost::asio::detached);
    // Blocks until the context runs out of work, which includes the detached download coroutine,
    // so the elapsed time covers the whole download.
    io.run();
    const double elapsed = seconds_since(start);
    if (!ok)
        std::fprintf(stderr, "download_package failed\n");
    return elapsed;
}

// The time includes fork, exec and curl's own start-up. A curl that fails or cannot be found is
// reported, but its time is still returned.
double curl(const std::string& address, const std::string& file) {
    const auto start = Clock::now();
    const pid_t pid = ::fork();
    // In the child, _exit(127) runs when exec fails; unlike exit, it skips flushing the stdio
    // buffers copied from the parent.
    if (pid == 0) {
        ::execlp("curl", "curl", "-s", "-o", file.c_str(), address.c_str(),
                 static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // Both a nonzero exit status and death by a signal count as failure.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        std::fprintf(stderr, "curl failed\n");
    return seconds_since(start);
}

// Takes the vector by value, so sorting leaves the caller's order alone. With an even count it
// averages the middle pair: {3, 1, 2, 4} sorts to 1, 2, 3, 4 and gives (2 + 3) / 2 = 2.5.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <address> <folder> <rounds>\n", argv[0]);
        return 2;
    }
    const std::string address = argv[1];
    const std::string folder = argv[2];
    // std::stoi throws on text that does not start with a number.
    const int rounds = std::stoi(argv[3]);
    const std::string curl_file = folder + "/curl.bin";

    // Our progress lines are not part of the figures.
    std::fflush(stdout);
    // The real stdout is kept so it can be restored for the report. Meanwhile fd 1 points at
    // /dev/null, which the forked curl inherits as well; the fflush above sends already buffered
    // output to the real stdout first.
    const int saved_stdout = ::dup(1);
    std::FILE* quiet = std::fopen("/dev/null", "w");
    ::dup2(fileno(quiet), 1);

    std::vector<double> our_times, curl_times, ratios;
    // Only the last round's size is reported.
    std::uintmax_t size = 0;
    for (int round = 0; round < rounds; ++round) {
        const double mine = ours(address, folder);
        // Expects the download at folder/big; file_size throws if that file is absent, for example
        // after a failed download.
        size = std::filesystem::file_size(folder + "/big");
        // Removing both files each round makes every round download from scratch.
        std::filesystem::remove(folder + "/big");
        const double theirs = curl(address, curl_file);
        std::filesystem::remove(curl_file);
        our_times.push_back(mine);
        curl_times.push_back(theirs);
        // Per-round ratios let the median of ratios differ from the ratio of medians. For example,
        // ours 1, 3, 2 s against curl 1, 2, 2 s gives ratios 1, 1.5, 1 with median 1, while the
        // medians give 2 / 2 = 1 as well only by chance.
        ratios.push_back(mine / theirs);
    }

    ::dup2(saved_stdout, 1);
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    const double body_mb = static_cast<double>(size) / (1024.0 * 1024.0);
    // ru_maxrss is in KiB on Linux, so dividing by 1024 gives MiB. RUSAGE_SELF leaves out the curl
    // children, so the peak is this process's own, download_package included.
    const double peak_mb = static_cast<double>(usage.ru_maxrss) / 1024.0;
    std::printf("body: %.1f MiB, rounds: %d\n", body_mb, rounds);
    for (int round = 0; round < rounds; ++round) {
        std::printf("round %d: download_package %.3f s, curl %.3f s, ratio %.3f\n", round + 1,
                    our_times[round], curl_times[round], ratios[round]);
    }
    // The bars are printed for reading only; the exit status is 0 whether or not they are met.
    std::printf("median: download_package %.3f s, curl %.3f s, ratio %.3f (bar: at most 1.15)\n",
                median(our_times), median(curl_times), median(ratios));
    // The memory bar is the body size plus 40 MiB, so a 100 MiB body allows 140 MiB.
    std::printf("peak RSS of download_package: %.1f MiB (bar: at most %.1f MiB = body + 40)\n",
                peak_mb, body_mb + 40);
    return 0;
}
