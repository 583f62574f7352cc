// Starts a worker pool of the given size and prints what came of it, then how many threads the
// process has: the pool's workers and the main thread.
// Usage: velqa_runtime_probe <workers>
#include <dirent.h>

#include <iostream>
#include <memory>
#include <string>

#include "runtime/worker_pool.h"

namespace {

int thread_count() {
    const std::unique_ptr<DIR, int (*)(DIR*)> tasks(::opendir("/proc/self/task"), ::closedir);
    int count = 0;
    while (const dirent* entry = tasks ? ::readdir(tasks.get()) : nullptr) {
        if (entry->d_name[0] != '.')
            ++count;
    }
    return count;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2)
        return 2;
    auto pool = velqa::runtime::WorkerPool::start(static_cast<unsigned>(std::stoul(argv[1])));
    std::cout << (pool ? std::string("started") : pool.error().text()) << "\n"
              << "threads " << thread_count() << "\n";
    return pool ? 0 : 1;
}
