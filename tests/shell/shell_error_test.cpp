/*
 * debug_form writes the kind's name and the message as a quoted string, Kind("text"), escaping an
 * inner quote with a backslash and keeping the quotes for an empty message.
 */
#include "shell/shell_error.h"

#include <gtest/gtest.h>

namespace velqa::shell {
namespace {

TEST(ShellError, DebugForm) {
    EXPECT_EQ((ShellError{ShellErrorKind::EventLoop, "cannot open display"}).debug_form(),
              R"(EventLoop("cannot open display"))");
    EXPECT_EQ((ShellError{ShellErrorKind::DataFolder, "cannot create /x\"y"}).debug_form(),
              R"(DataFolder("cannot create /x\"y"))");
    EXPECT_EQ((ShellError{ShellErrorKind::Setup, ""}).debug_form(), R"(Setup(""))");
    EXPECT_EQ((ShellError{ShellErrorKind::WebView, "x"}).debug_form(), R"(WebView("x"))");
    EXPECT_EQ((ShellError{ShellErrorKind::Runtime, "y"}).debug_form(), R"(Runtime("y"))");
}

}  // namespace
}  // namespace velqa::shell
