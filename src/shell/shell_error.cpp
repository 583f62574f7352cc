/*
 * Renders a shell error for the fatal report as the kind's name, with the detail in quoted form
 * inside parentheses.
 */
#include "shell/shell_error.h"

#include "text/quoted.h"

namespace velqa::shell {
namespace {

const char* kind_name(ShellErrorKind kind) {
    switch (kind) {
        case ShellErrorKind::EventLoop:
            return "EventLoop";
        case ShellErrorKind::Runtime:
            return "Runtime";
        case ShellErrorKind::DataFolder:
            return "DataFolder";
        case ShellErrorKind::WebView:
            return "WebView";
        case ShellErrorKind::Setup:
            return "Setup";
    }
    // Reached only for a value outside the enumerators, such as one cast from an integer, since
    // every named kind returns above.
    return "Unknown";
}

}  // namespace

std::string ShellError::debug_form() const {
    return std::string(kind_name(kind)) + "(" + text::quoted_form(detail) + ")";
}

}  // namespace velqa::shell
