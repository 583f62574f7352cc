#include <cerrno>
#include <cstring>
#include <string>

#include "platform/os_error.h"

namespace velqa::platform {

std::string OsError::text() const {
    if (!m_code)
        return m_description;
    return system_error_message(*m_code) + " (os error " + std::to_string(*m_code) + ")";
}

OsError OsError::last() {
    return from_code(errno);
}

std::string system_error_message(int code) {
    char buffer[256];
    // The GNU variant may return a static string instead of filling the buffer.
    const char* message = strerror_r(code, buffer, sizeof buffer);
    std::string text = message ? message : "";
    while (!text.empty() && std::strchr(" \t\r\n", text.back()))
        text.pop_back();
    return text;
}

}  // namespace velqa::platform
