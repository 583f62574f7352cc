/*
 * Parses the page's JSON text and checks it in a fixed order. It must be an object, with cmd
 * "window", this window's own label, and an action name known here that is also among the offered
 * commands. The first check that fails picks the error text, and only a request that passes all
 * four yields a command.
 */
#include "shell/page_request.h"

#include <boost/json/parse.hpp>

#include <algorithm>
#include <optional>

namespace velqa::shell {
namespace {

// Action names are matched exactly, case included, so "Center" is unknown.
std::optional<WindowCommand> command_named(std::string_view action) {
    if (action == "center")
        return WindowCommand::Center;
    if (action == "startDragging")
        return WindowCommand::StartDragging;
    if (action == "toggleMaximize")
        return WindowCommand::ToggleMaximize;
    return std::nullopt;
}

const boost::json::string* text_member(const boost::json::object& object, std::string_view key) {
    const auto* value = object.if_contains(key);
    // Null when the key is absent or its value is not a string, e.g. "label":1.
    return value ? value->if_string() : nullptr;
}

}  // namespace

Expected<WindowCommand, std::string> read_page_request(std::string_view json_text,
                                                       std::string_view label,
                                                       std::span<const WindowCommand> offered) {
    boost::system::error_code error;
    const boost::json::value request = boost::json::parse(json_text, error);
    // A parse failure and a valid non-object such as [1] both give null here and so the same
    // error.
    const auto* object = error ? nullptr : request.if_object();
    if (!object)
        return unexpected(std::string("request is not a JSON object"));

    const auto* cmd = text_member(*object, "cmd");
    if (!cmd || *cmd != "window")
        return unexpected(std::string("unknown command"));
    const auto* window_label = text_member(*object, "label");
    if (!window_label || *window_label != label)
        return unexpected(std::string("unknown window"));
    const auto* action = text_member(*object, "action");
    const auto command = action ? command_named(*action) : std::nullopt;
    // A known action that the configuration does not offer is refused with the same text as an
    // unknown one.
    if (!command || std::find(offered.begin(), offered.end(), *command) == offered.end()) {
        return unexpected(std::string("unknown window action"));
    }
    return *command;
}

}  // namespace velqa::shell
