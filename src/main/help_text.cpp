/*
 * Composes the usage line and the help text from the schema and package data; both take their
 * arguments from positional_arguments, so names and order always agree.
 */
#include "main/help_text.h"

#include <algorithm>

namespace velqa::app {

// Arguments without an index are left out, and stable_sort keeps schema order among equal indexes.
// The pointers point into schema.args, so they stay valid only while the schema lives and its list
// is unchanged.
std::vector<const shell::CliArgument*> positional_arguments(const shell::CliConfig& schema) {
    std::vector<const shell::CliArgument*> arguments;
    for (const auto& argument : schema.args) {
        if (argument.index)
            arguments.push_back(&argument);
    }
    std::stable_sort(arguments.begin(), arguments.end(),
                     [](const auto* a, const auto* b) { return *a->index < *b->index; });
    return arguments;
}

std::string usage_line(const shell::CliConfig& schema, std::string_view program) {
    // For the built-in schema the line is "prog [OPTIONS] [local-path] [download-path]
    // [new-version] [launcher-pid]".
    std::string line = std::string(program) + " [OPTIONS]";
    for (const auto* argument : positional_arguments(schema))
        line += " [" + argument->name + "]";
    return line;
}

std::string help_text(const shell::CliConfig& schema, const shell::PackageInfo& package,
                      std::string_view program) {
    std::string text = package.product_name + " " + package.version.text() + "\n";
    if (!package.authors.empty())
        text += package.authors + "\n";
    // The schema's own description, when set, replaces the package description; if the chosen text
    // is empty, no line is added.
    const std::string& about = schema.description ? *schema.description : package.description;
    if (!about.empty())
        text += about + "\n";
    text += "\nUSAGE:\n    " + usage_line(schema, program) + "\n";

    const auto arguments = positional_arguments(schema);
    if (!arguments.empty()) {
        text += "\nARGS:\n";
        for (const auto* argument : arguments) {
            text += "    <" + argument->name + ">";
            if (argument->description)
                text += "    " + *argument->description;
            text += "\n";
        }
    }
    // These two lines are fixed text naming the same switches that switch_of recognizes.
    text +=
        "\nOPTIONS:\n"
        "    -h, --help       Print help information\n"
        "    -V, --version    Print version information\n";
    return text;
}

}  // namespace velqa::app
