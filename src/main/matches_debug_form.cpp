/*
 * Renders a match result as one debug line. Each map entry appears as a quoted name with an
 * ArgData block, values are tagged by JSON kind, texts are quoted by quoted_form, and the
 * sub-command or None comes last. Numbers, arrays and objects use Boost.JSON's serializer inside
 * their tag.
 */
#include "main/matches_debug_form.h"

#include <boost/json/serialize.hpp>

#include "text/quoted.h"

namespace velqa::app {

std::string json_debug_form(const boost::json::value& value) {
    switch (value.kind()) {
        case boost::json::kind::null:
            return "Null";
        case boost::json::kind::bool_:
            return value.get_bool() ? "Bool(true)" : "Bool(false)";
        case boost::json::kind::string:
            return "String(" + text::quoted_form(value.get_string()) + ")";
        case boost::json::kind::int64:
        case boost::json::kind::uint64:
        case boost::json::kind::double_:
            return "Number(" + boost::json::serialize(value) + ")";
        case boost::json::kind::array:
            return "Array(" + boost::json::serialize(value) + ")";
        case boost::json::kind::object:
            return "Object(" + boost::json::serialize(value) + ")";
    }
    // Reached only when the kind matches none of the cases above.
    return "Null";
}

std::string debug_form(const Matches& matches) {
    std::string form = "Matches { args: {";
    // The separator goes before every entry but the first; an empty map gives "Matches { args: {},
    // subcommand: None }".
    bool first = true;
    for (const auto& [name, data] : matches.args) {
        if (!first)
            form += ", ";
        first = false;
        form += text::quoted_form(name) + ": ArgData { value: " + json_debug_form(data.value) +
                ", occurrences: " + std::to_string(data.occurrences) + " }";
    }
    form += "}, subcommand: ";
    form += matches.subcommand
                ? "Some(SubcommandMatches { name: " + text::quoted_form(matches.subcommand->name) +
                      " })"
                : std::string("None");
    return form + " }";
}

}  // namespace velqa::app
