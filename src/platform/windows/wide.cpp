/*
 * Converts the program's UTF-8 text to and from the wide strings Windows calls take, replacing
 * invalid input, and refuses text holding a NUL before it reaches the system.
 */
#include "platform/windows/wide.h"

#include "text/utf16.h"

namespace velqa::platform::windows {

std::wstring to_wide(std::string_view utf8) {
    const std::u16string units = text::utf8_to_utf16_lossy(utf8);
    // Each UTF-16 unit becomes one wchar_t, which the header's check makes the same size.
    return std::wstring(units.begin(), units.end());
}

std::string from_wide(std::wstring_view wide) {
    return text::utf16_to_utf8_lossy(as_utf16(wide));
}

Expected<std::wstring, OsError> to_system_text(std::string_view utf8) {
    if (utf8.find('\0') != std::string_view::npos)
        return unexpected(
            OsError::from_description("strings passed to the system cannot contain NULs"));
    return to_wide(utf8);
}

}  // namespace velqa::platform::windows
