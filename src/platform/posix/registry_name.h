// Names in the registry store. Key and value names compare by the simple Unicode upper-case
// mapping of each code point, as the system compares registry names. Each key name maps to exactly
// one folder name: its upper-case form with "%", "/", control bytes and a leading "." escaped as
// %XX. So "/", "." and ".." are names like any other, no name can leave its parent folder, and
// names beginning with "." stay free for the store's own files.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/expected.h"
#include "platform/os_error.h"

namespace velqa::platform::registry_name {

// The parts of a backslash-separated key path; "" is the root key itself and one trailing
// backslash is ignored. An empty part elsewhere, or text that is not UTF-8, is invalid (EINVAL).
Expected<std::vector<std::string>, OsError> split_key_path(std::string_view key_path);

// The comparison form of a name; absent when the name is not valid UTF-8.
std::optional<std::string> folded(std::string_view name);
bool same_name(std::string_view a, std::string_view b);
// Orders names by their comparison form.
bool name_less(std::string_view a, std::string_view b);

// The folder that holds the key of this (valid UTF-8) name, and back: the folded name.
std::string folder_for(std::string_view key_name);
std::string name_from_folder(std::string_view folder);

}  // namespace velqa::platform::registry_name
