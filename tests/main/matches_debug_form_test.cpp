/*
 * Tests the text forms of JSON values and of Matches: each JSON kind in its own wording, map
 * entries in ArgData form, and an absent subcommand shown as None.
 */
#include "main/matches_debug_form.h"

#include <gtest/gtest.h>

namespace velqa::app {
namespace {

TEST(MatchesDebugForm, JsonKinds) {
    const std::pair<boost::json::value, const char*> cases[] = {
        {boost::json::value(false), "Bool(false)"},
        {boost::json::value(true), "Bool(true)"},
        {boost::json::value(nullptr), "Null"},
        {boost::json::value("C:\\Velqa \"x\"\n\t"), R"(String("C:\\Velqa \"x\"\n\t"))"},
        {boost::json::value("it's"), R"(String("it's"))"},
        {boost::json::value(42), "Number(42)"},
    };
    for (const auto& [value, form] : cases)
        EXPECT_EQ(json_debug_form(value), form);
}

TEST(MatchesDebugForm, OneEntryAndNoSubcommand) {
    Matches matches;
    matches.args.emplace("local-path", update::ArgumentData{boost::json::string("C:\\x"), 1});
    EXPECT_EQ(
        debug_form(matches),
        R"(Matches { args: {"local-path": ArgData { value: String("C:\\x"), occurrences: 1 }}, subcommand: None })");
}

// The expected text is built by iterating the same map, so the test holds whatever order the map
// visits its entries in. It checks only that debug_form follows that order.
TEST(MatchesDebugForm, EntriesInVisitingOrder) {
    Matches matches;
    matches.args.emplace("version", update::ArgumentData{nullptr, 0});
    matches.args.emplace("new-version", update::ArgumentData{false, 0});
    std::string expected = "Matches { args: {";
    bool first = true;
    for (const auto& [name, data] : matches.args) {
        expected += std::string(first ? "" : ", ") + "\"" + name +
                    "\": ArgData { value: " + (data.value.is_null() ? "Null" : "Bool(false)") +
                    ", occurrences: 0 }";
        first = false;
    }
    EXPECT_EQ(debug_form(matches), expected + "}, subcommand: None }");
}

TEST(MatchesDebugForm, EmptyMap) {
    // An empty map still prints its braces, and the subcommand is still None.
    EXPECT_EQ(debug_form(Matches{}), "Matches { args: {}, subcommand: None }");
}

}  // namespace
}  // namespace velqa::app
