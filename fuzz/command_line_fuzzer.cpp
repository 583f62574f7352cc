// Matches arbitrary command lines (the input split at NUL bytes into arguments) against the
// program's schema. Beyond the sanitizers' checks it asserts what a match promises: the help or
// the version entry alone, or all four names, each a text given once or false left out, every
// text valid UTF-8; and a failure message in the parser's form. The debug form is one line.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "main/application_config.h"
#include "main/command_line_match.h"
#include "main/matches_debug_form.h"
#include "text/utf8.h"

namespace {

void check_entries(const velqa::update::OptionMap& args) {
    if (args.size() == 1 && (args.contains("help") || args.contains("version")))
        return;
    if (args.size() != 4)
        __builtin_trap();
    for (const char* name : {"local-path", "download-path", "new-version", "launcher-pid"}) {
        const auto entry = args.find(name);
        if (entry == args.end())
            __builtin_trap();
        const auto& [value, occurrences] = entry->second;
        if (const auto* text = value.if_string()) {
            if (occurrences != 1 || !velqa::text::is_valid_utf8(std::string_view(*text)))
                __builtin_trap();
        } else if (value != boost::json::value(false) || occurrences != 0) {
            __builtin_trap();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const auto config = velqa::app::application_config();
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> command_line{"/opt/velqa/velqa-launcher-updater"};
    std::size_t start = 0;
    while (start <= input.size() && size > 0) {
        std::size_t end = input.find('\0', start);
        if (end == std::string_view::npos)
            end = input.size();
        command_line.emplace_back(input.substr(start, end - start));
        start = end + 1;
    }
    const auto matches = velqa::app::match_command_line(config.cli, config.package, command_line);
    if (!matches) {
        const std::string& message = matches.error().message;
        if (!message.starts_with("error: ") ||
            !message.ends_with("For more information try --help\n"))
            __builtin_trap();
        return 0;
    }
    check_entries(matches->args);
    if (matches->subcommand || velqa::app::debug_form(*matches).find('\n') != std::string::npos)
        __builtin_trap();
    return 0;
}
