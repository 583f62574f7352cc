/*
 * read_page_request turns a page's JSON message into one WindowCommand for the given window label,
 * or returns an error text naming the part that did not match. The table fixes those texts: input
 * that is not a JSON object, a cmd that is missing or not "window", a label that is missing or not
 * the given one, and an action that is missing, not a string, or not one of the accepted names.
 */
#include "shell/page_request.h"

#include <gtest/gtest.h>

namespace velqa::shell {
namespace {

TEST(PageRequest, Table) {
    const std::vector<WindowCommand> offered = {WindowCommand::Center, WindowCommand::StartDragging,
                                                WindowCommand::ToggleMaximize};
    struct Case {
        const char* json;
        std::optional<WindowCommand> command;
        const char* error;
    };
    // Key order does not matter and unknown keys such as "extra" are ignored, as the third case
    // shows.
    const Case cases[] = {
        {R"({"cmd":"window","label":"main","action":"center"})", WindowCommand::Center, ""},
        {R"({"cmd":"window","label":"main","action":"startDragging"})",
         WindowCommand::StartDragging, ""},
        {R"({"action":"toggleMaximize","label":"main","cmd":"window","extra":1})",
         WindowCommand::ToggleMaximize, ""},
        {R"({"cmd":"window","label":"main","action":"close"})", {}, "unknown window action"},
        {R"({"cmd":"window","label":"main"})", {}, "unknown window action"},
        {R"({"cmd":"window","label":"main","action":7})", {}, "unknown window action"},
        {R"({"cmd":"window","label":"other","action":"center"})", {}, "unknown window"},
        {R"({"cmd":"window","action":"center"})", {}, "unknown window"},
        {R"({"cmd":"fs","label":"main","action":"center"})", {}, "unknown command"},
        {R"({"label":"main","action":"center"})", {}, "unknown command"},
        {R"(["window"])", {}, "request is not a JSON object"},
        {R"("center")", {}, "request is not a JSON object"},
        {"{not json", {}, "request is not a JSON object"},
        {"", {}, "request is not a JSON object"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.json);
        const auto result = read_page_request(test.json, "main", offered);
        if (test.command) {
            ASSERT_TRUE(result.has_value()) << result.error();
            EXPECT_EQ(*result, *test.command);
        } else {
            // Refusals are compared by exact text, so changing any error message breaks this
            // table.
            ASSERT_FALSE(result.has_value());
            EXPECT_EQ(result.error(), test.error);
        }
    }
}

// An action that names a real command is still refused when that command is not in the offered
// list.
TEST(PageRequest, OnlyOfferedCommandsAreAnswered) {
    const std::vector<WindowCommand> offered = {WindowCommand::Center};
    EXPECT_TRUE(
        read_page_request(R"({"cmd":"window","label":"main","action":"center"})", "main", offered)
            .has_value());
    EXPECT_FALSE(read_page_request(R"({"cmd":"window","label":"main","action":"startDragging"})",
                                   "main", offered)
                     .has_value());
}

}  // namespace
}  // namespace velqa::shell
