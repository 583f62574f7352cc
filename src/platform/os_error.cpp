/*
 * Renders an error as its description when it holds no code, otherwise as the system's message
 * followed by the code.
 */
#include "platform/os_error.h"

namespace velqa::platform {

std::string OsError::text() const {
    if (!m_code)
        return m_description;
    return system_error_message(*m_code) + " (os error " + std::to_string(*m_code) + ")";
}

}  // namespace velqa::platform
