// The parse result's debug form, on one line:
// Matches { args: {"local-path": ArgData { value: String("C:\\x"), occurrences: 1 }, ...},
// subcommand: None } — entries in the map's visiting order, texts in quoted form.
#pragma once

#include <boost/json/value.hpp>

#include <string>

#include "main/command_line_match.h"

namespace velqa::app {

// A JSON value by kind and content: String("…"), Bool(false), Null, Number(1), Array([…]),
// Object({…}).
std::string json_debug_form(const boost::json::value& value);

std::string debug_form(const Matches& matches);

}  // namespace velqa::app
