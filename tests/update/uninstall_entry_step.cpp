// Runs the uninstall-entry step alone, as the update procedure would: its lines and the write's
// outcome go to standard output, a failure that ends the task goes to standard error with exit
// code 1. Tests run it as a child, so that they can capture its output and run it under another
// user.
#include <cstdio>
#include <string>

#include "platform/console.h"
#include "text/failure_line.h"
#include "update/uninstall_entry.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s LOCAL_PATH NEW_VERSION\n", argv[0]);
        return 2;
    }
    auto& lines = velqa::update::console_lines();
    auto entry = velqa::update::update_uninstall_entry(argv[1], argv[2], lines);
    if (!entry) {
        velqa::platform::write_stderr(entry.error().message() + "\n");
        return 1;
    }
    if (entry->written) {
        lines.write(std::string("Updated registry successfully! New Version: ") + argv[2] + "\n");
    } else {
        lines.write(velqa::text::failure_line("Failed updating registry entry",
                                              entry->written.error().text()));
    }
    return 0;
}
