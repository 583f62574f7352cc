// The registry tool's command line, in the manner of the system's reg tool:
//   velqa-reg add <KEY> [/v NAME] [/t TYPE] [/d DATA] [/f]
//   velqa-reg query <KEY> [/v NAME]
//   velqa-reg delete <KEY> [/v NAME] [/f]
// KEY begins with its root, HKLM or HKCU (or HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER), then a
// backslash and the key path. Commands, roots, switches and type names ignore case.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/expected.h"
#include "platform/registry.h"

namespace velqa::platform::reg_tool {

enum class Action { Add, Query, Delete };
enum class Confirmation { Ask, Forced };

struct RegCommand {
    Action action = Action::Query;
    RegistryRoot root = RegistryRoot::CurrentUser;
    std::string key_path = {};
    std::string key_display = {};  // the full key name, as the tool prints it
    std::optional<std::string> value_name = {};
    std::uint32_t type = kRegSz;
    std::optional<std::string> data = {};
    Confirmation confirmation = Confirmation::Ask;
};

// The arguments after the program's name; the error says what is wrong.
Expected<RegCommand, std::string> parse_command_line(std::span<const std::string_view> arguments);

extern const char* const kUsage;

}  // namespace velqa::platform::reg_tool
