/*
 * Turns Windows error codes into text. look_up asks FormatMessageW for the system's message in the
 * default language, trims trailing spaces, tabs and line breaks, and converts the result to UTF-8.
 * When there is no message, or its UTF-16 is invalid, look_up returns an explanatory text and
 * marks it not found. OsError::text appends the code only to a found message, because the fallback
 * text already names it.
 */
#include <windows.h>

#include <string>

#include "platform/os_error.h"
#include "text/utf16.h"

namespace velqa::platform {
namespace {

// MAKELANGID(LANG_NEUTRAL, SUBLANG_SYS_DEFAULT): the system's default language.
constexpr DWORD kSystemDefaultLanguage = 0x0800;

// Owns the buffer that FORMAT_MESSAGE_ALLOCATE_BUFFER makes FormatMessageW allocate, and frees it
// with LocalFree on every return path of look_up.
struct LocalText {
    wchar_t* text = nullptr;
    ~LocalText() {
        if (text != nullptr)
            ::LocalFree(text);
    }
};

// The system's message, trailing white space removed; or, when there is none, the text that says
// why, as the whole error text.
struct Lookup {
    std::string text;
    bool found;
};

Lookup look_up(int code) {
    LocalText message;
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, static_cast<DWORD>(code), kSystemDefaultLanguage,
        reinterpret_cast<wchar_t*>(&message.text), 0, nullptr);
    const std::string prefix = "OS Error " + std::to_string(code);
    if (length == 0) {
        // Read before anything else, since GetLastError reports only the latest failing call.
        const DWORD failure = ::GetLastError();
        return {prefix + " (FormatMessageW() returned error " + std::to_string(failure) + ")",
                false};
    }
    std::u16string_view units(reinterpret_cast<const char16_t*>(message.text), length);
    while (!units.empty() && (units.back() == u' ' || units.back() == u'\t' ||
                              units.back() == u'\r' || units.back() == u'\n')) {
        units.remove_suffix(1);
    }
    std::string text;
    if (!text::utf16_to_utf8(units, text))
        return {prefix + " (FormatMessageW() returned invalid UTF-16)", false};
    return {std::move(text), true};
}

}  // namespace

OsError OsError::last() {
    return from_code(static_cast<int>(::GetLastError()));
}

std::string system_error_message(int code) {
    return look_up(code).text;
}

std::string OsError::text() const {
    if (!m_code)
        return m_description;
    Lookup lookup = look_up(*m_code);
    if (!lookup.found)
        return lookup.text;
    return lookup.text + " (os error " + std::to_string(*m_code) + ")";
}

}  // namespace velqa::platform
