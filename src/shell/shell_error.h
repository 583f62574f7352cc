// Why the shell could not run, with a debug form for the fatal report.
#pragma once

#include <string>

namespace velqa::shell {

enum class ShellErrorKind {
    EventLoop,   // no display to open, or not on the main thread
    Runtime,     // the asynchronous runtime's worker threads cannot be made
    DataFolder,  // the web view's data folder cannot be named or created
    WebView,     // the web view cannot be created
    Setup,       // the start-up hook reported a failure
};

struct ShellError {
    ShellErrorKind kind;
    std::string detail;

    // `Kind("detail")`, the detail in quoted form.
    std::string debug_form() const;
};

}  // namespace velqa::shell
