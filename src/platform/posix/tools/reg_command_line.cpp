/*
 * Turns the tool's arguments into a RegCommand. The first word picks the action, the second the
 * root and key path, and every later word is a switch checked against that action. Words compare
 * without ASCII case. Each failure returns a message for the user, and the type name is translated
 * only after all switches are read.
 */
#include "platform/posix/tools/reg_command_line.h"

#include <array>

#include "platform/posix/tools/reg_data.h"

namespace velqa::platform::reg_tool {

const char* const kUsage =
    "usage: velqa-reg add <KEY> [/v NAME] [/t REG_SZ|REG_EXPAND_SZ|REG_MULTI_SZ|REG_DWORD|"
    "REG_BINARY] [/d DATA] [/f]\n"
    "       velqa-reg query <KEY> [/v NAME]\n"
    "       velqa-reg delete <KEY> [/v NAME] [/f]\n"
    "KEY: HKLM\\<path> or HKCU\\<path>; REG_MULTI_SZ data separates its strings with \\0\n";

namespace {

bool same_ascii(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Only A to Z are folded, so every other byte must match exactly.
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

struct RootName {
    std::string_view short_name;
    std::string_view full_name;
    RegistryRoot root;
};
constexpr std::array<RootName, 2> kRoots = {{
    {"HKLM", "HKEY_LOCAL_MACHINE", RegistryRoot::LocalMachine},
    {"HKCU", "HKEY_CURRENT_USER", RegistryRoot::CurrentUser},
}};

Expected<void, std::string> parse_key(std::string_view key, RegCommand& command) {
    // Without a backslash the whole word is the root and the path is empty, so "HKCU" names the
    // root key itself.
    const std::size_t separator = key.find('\\');
    const std::string_view root = key.substr(0, separator);
    std::string_view path = separator == std::string_view::npos ? "" : key.substr(separator + 1);
    for (const RootName& known : kRoots) {
        if (!same_ascii(root, known.short_name) && !same_ascii(root, known.full_name))
            continue;
        // One trailing backslash is dropped: "HKCU\Software\" gives the path "Software" and the
        // display "HKEY_CURRENT_USER\Software".
        if (path.ends_with('\\'))
            path.remove_suffix(1);
        command.root = known.root;
        command.key_path = std::string(path);
        command.key_display = std::string(known.full_name);
        if (!path.empty())
            command.key_display += "\\" + std::string(path);
        return {};
    }
    return unexpected("the key \"" + std::string(key) + "\" does not begin with HKLM or HKCU");
}

std::optional<Action> parse_action(std::string_view word) {
    if (same_ascii(word, "add"))
        return Action::Add;
    if (same_ascii(word, "query"))
        return Action::Query;
    if (same_ascii(word, "delete"))
        return Action::Delete;
    return std::nullopt;
}

}  // namespace

Expected<RegCommand, std::string> parse_command_line(std::span<const std::string_view> arguments) {
    if (arguments.empty())
        return unexpected(std::string("no command given"));
    const auto action = parse_action(arguments[0]);
    if (!action)
        return unexpected("unknown command \"" + std::string(arguments[0]) + "\"");
    if (arguments.size() < 2)
        return unexpected(std::string("no key given"));
    RegCommand command;
    command.action = *action;
    if (auto key = parse_key(arguments[1], command); !key)
        return unexpected(key.error());

    std::optional<std::string_view> type_text;
    bool forced = false;
    for (std::size_t i = 2; i < arguments.size(); ++i) {
        const std::string_view option = arguments[i];
        const bool takes_text =
            same_ascii(option, "/v") || same_ascii(option, "/t") || same_ascii(option, "/d");
        // /v is allowed for every action, /f for add and delete, and /t and /d only for add.
        const bool allowed = same_ascii(option, "/v") ||
                             (command.action != Action::Query && same_ascii(option, "/f")) ||
                             (command.action == Action::Add &&
                              (same_ascii(option, "/t") || same_ascii(option, "/d")));
        if (!allowed) {
            return unexpected("the option \"" + std::string(option) + "\" is not known here");
        }
        // A second copy of any switch is an error, not an override.
        const bool repeated = (same_ascii(option, "/v") && command.value_name) ||
                              (same_ascii(option, "/t") && type_text) ||
                              (same_ascii(option, "/d") && command.data) ||
                              (same_ascii(option, "/f") && forced);
        if (repeated)
            return unexpected("the option " + std::string(option) + " is given twice");
        // Of the allowed switches only /f takes no text, so it is the only one that reaches this
        // branch.
        if (!takes_text) {
            forced = true;
            continue;
        }
        // Moves on to the switch's text, so "/v" as the last argument fails here.
        if (++i == arguments.size()) {
            return unexpected("the option " + std::string(option) + " needs a value");
        }
        if (same_ascii(option, "/v"))
            command.value_name = std::string(arguments[i]);
        if (same_ascii(option, "/t"))
            type_text = arguments[i];
        if (same_ascii(option, "/d"))
            command.data = std::string(arguments[i]);
    }
    if (forced)
        command.confirmation = Confirmation::Forced;
    // The type is translated after the loop, so /t may come before or after /d. Without /t the
    // type stays kRegSz.
    if (type_text) {
        const auto type = writable_type(*type_text);
        if (!type)
            return unexpected("unknown value type \"" + std::string(*type_text) + "\"");
        command.type = *type;
    }
    // A type or data given alone would have no value to apply to.
    if ((type_text || command.data) && !command.value_name) {
        return unexpected(std::string("/t and /d need a value name given with /v"));
    }
    return command;
}

}  // namespace velqa::platform::reg_tool
