// An operating-system error: the code a failing system call reported, or, for a failure the
// platform detects before any system call, the platform's own description of it.
// Text form: the system's message for the code with trailing white space removed, then
// " (os error <code>)"; or the description alone.
#pragma once

#include <optional>
#include <string>

namespace velqa::platform {

class OsError {
  public:
    static OsError from_code(int code) { return OsError(code, {}); }
    static OsError from_description(std::string description) {
        return OsError(std::nullopt, std::move(description));
    }
    // The calling thread's last error (errno on POSIX, GetLastError on Windows).
    static OsError last();

    const std::optional<int>& code() const { return m_code; }
    std::string text() const;

    friend bool operator==(const OsError&, const OsError&) = default;

  private:
    OsError(std::optional<int> code, std::string description)
        : m_code(code), m_description(std::move(description)) {}

    std::optional<int> m_code;
    std::string m_description;
};

// The system's message for an error code, trailing white space removed.
std::string system_error_message(int code);

}  // namespace velqa::platform
