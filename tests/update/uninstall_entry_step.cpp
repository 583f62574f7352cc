// Runs the uninstall-entry step alone, as the update task would: its lines go to standard output,
// a failure that ends the task goes to standard error with exit code 1. Tests run it as a child,
// so that they can capture its output and run it under another user.
#include <cstdio>
#include <string>

#include "platform/console.h"
#include "update/uninstall_entry.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s LOCAL_PATH NEW_VERSION\n", argv[0]);
        return 2;
    }
    auto entry = velqa::update::update_uninstall_entry(argv[1], argv[2]);
    if (!entry) {
        velqa::platform::write_stderr(entry.error().message() + "\n");
        return 1;
    }
    return 0;
}
