// Text values in the registry, as the uninstall entry keeps them.
//
// Reading: REG_SZ, REG_EXPAND_SZ (not expanded) and REG_MULTI_SZ are accepted, any other type
// fails with the system's bad-file-type error; the UTF-16LE data are decoded lossily (an odd last
// byte ignored), every trailing NUL is removed, and in a REG_MULTI_SZ the remaining NULs become
// line feeds. Writing: always REG_SZ, the text in UTF-16LE with one terminating NUL.
#pragma once

#include <string>
#include <string_view>

#include "base/expected.h"
#include "platform/os_error.h"
#include "platform/registry.h"

namespace velqa::update {

Expected<std::string, platform::OsError> read_text_value(const platform::RegistryKey& key,
                                                         std::string_view name);

Expected<void, platform::OsError> write_text_value(platform::RegistryKey& key,
                                                   std::string_view name, std::string_view text);

}  // namespace velqa::update
