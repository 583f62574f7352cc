// UTF-8 inside, UTF-16 at the system edge. Only the Windows implementation files include this
// header.
#pragma once

#include <string>
#include <string_view>

#include "base/expected.h"
#include "platform/os_error.h"

namespace velqa::platform::windows {

static_assert(sizeof(wchar_t) == sizeof(char16_t));

inline std::u16string_view as_utf16(std::wstring_view wide) {
    return {reinterpret_cast<const char16_t*>(wide.data()), wide.size()};
}

// Invalid UTF-8 becomes U+FFFD.
std::wstring to_wide(std::string_view utf8);
// A lone surrogate becomes U+FFFD.
std::string from_wide(std::wstring_view wide);

// A text the system takes NUL-terminated: one that holds a NUL would reach the system cut short,
// naming something else, so it is refused.
Expected<std::wstring, OsError> to_system_text(std::string_view utf8);

}  // namespace velqa::platform::windows
