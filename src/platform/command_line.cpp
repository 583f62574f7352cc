/*
 * Converts between Windows command-line strings and argument lists without calling the system.
 * split_command_line walks UTF-16 units and reads the program name with simpler rules than the
 * arguments after it. build_command_line escapes each argument through append_quoted_argument.
 * command_line_as_text turns split UTF-16 elements into UTF-8.
 */
#include "platform/command_line.h"

#include "text/utf16.h"

namespace velqa::platform {
namespace {

bool is_blank(char16_t unit) {
    return unit == u' ' || unit == u'\t';
}

void append_quoted_argument(std::string& line, std::string_view argument) {
    const bool quoted = argument.empty() || argument.find_first_of(" \t") != std::string_view::npos;
    if (quoted)
        line.push_back('"');
    // Counts the current run of backslashes, which matter only when a double quote or, in a quoted
    // argument, the closing quote follows. For example, a\"b becomes a\\\"b.
    std::size_t backslashes = 0;
    for (const char c : argument) {
        if (c == '\\') {
            ++backslashes;
        } else {
            if (c == '"')
                line.append(backslashes + 1, '\\');
            backslashes = 0;
        }
        line.push_back(c);
    }
    if (quoted) {
        line.append(backslashes, '\\');
        line.push_back('"');
    }
}

}  // namespace

// An empty line still gives one element, the empty program name.
std::vector<std::u16string> split_command_line(std::u16string_view line) {
    std::vector<std::u16string> elements;
    std::size_t i = 0;

    // The program name: double quotes group and are dropped, and nothing escapes (a file name
    // holds no double quote).
    std::u16string program;
    bool in_quotes = false;
    for (; i < line.size() && (in_quotes || !is_blank(line[i])); ++i) {
        if (line[i] == u'"')
            in_quotes = !in_quotes;
        else
            program.push_back(line[i]);
    }
    elements.push_back(std::move(program));

    for (;;) {
        while (i < line.size() && is_blank(line[i]))
            ++i;
        if (i >= line.size())
            return elements;
        std::u16string argument;
        in_quotes = false;
        while (i < line.size() && (in_quotes || !is_blank(line[i]))) {
            if (line[i] == u'\\') {
                std::size_t backslashes = 0;
                while (i < line.size() && line[i] == u'\\') {
                    ++backslashes;
                    ++i;
                }
                // A run of backslashes right before a quote is halved, and an odd run also gives a
                // literal quote. For a\\"b c", one backslash is kept and the quote opens a group,
                // so the element is a\b c.
                if (i < line.size() && line[i] == u'"') {
                    argument.append(backslashes / 2, u'\\');
                    if (backslashes % 2 == 1) {
                        argument.push_back(u'"');
                        ++i;
                    }
                } else {
                    argument.append(backslashes, u'\\');
                }
            } else if (line[i] == u'"') {
                // Inside quotes, a doubled quote gives one literal quote and the group stays open.
                if (in_quotes && i + 1 < line.size() && line[i + 1] == u'"') {
                    argument.push_back(u'"');
                    ++i;
                } else {
                    in_quotes = !in_quotes;
                }
                ++i;
            } else {
                argument.push_back(line[i]);
                ++i;
            }
        }
        // The argument is added even when empty, so a "" on the line gives an empty argument.
        elements.push_back(std::move(argument));
    }
}

std::string build_command_line(std::string_view program, std::span<const std::string> arguments) {
    std::string line;
    line.push_back('"');
    line.append(program);
    line.push_back('"');
    for (const std::string& argument : arguments) {
        line.push_back(' ');
        append_quoted_argument(line, argument);
    }
    return line;
}

std::optional<std::vector<std::string>> command_line_as_text(
    std::span<const std::u16string> elements) {
    std::vector<std::string> texts;
    texts.reserve(elements.size());
    for (const std::u16string& element : elements) {
        std::string text;
        // The first element that fails to convert makes the whole result empty.
        if (!text::utf16_to_utf8(element, text))
            return std::nullopt;
        texts.push_back(std::move(text));
    }
    return texts;
}

}  // namespace velqa::platform
