// The archive reader's error: what went wrong (an invalid or unsupported archive, an I/O failure,
// a decompressor's complaint) and its text form, which is printed as it stands.
#pragma once

#include <optional>
#include <string>

#include "platform/os_error.h"

namespace velqa::zip {

enum class ZipErrorKind {
    Invalid,       // the bytes break the format
    Unsupported,   // valid, but uses something this reader does not do
    Io,            // the file system refused, or a check on the written data failed
    Decompressor,  // a decompressor rejected the entry's data
};

class ZipError {
  public:
    static ZipError invalid(std::string message) {
        return ZipError(ZipErrorKind::Invalid, std::move(message), std::nullopt);
    }
    static ZipError unsupported(std::string message) {
        return ZipError(ZipErrorKind::Unsupported, std::move(message), std::nullopt);
    }
    static ZipError io(platform::OsError error) {
        return ZipError(ZipErrorKind::Io, {}, std::move(error));
    }
    static ZipError decompressor(std::string message) {
        return ZipError(ZipErrorKind::Decompressor, std::move(message), std::nullopt);
    }

    ZipErrorKind kind() const { return m_kind; }
    // The reader's message; empty for an I/O error, whose text is the OS error's.
    const std::string& message() const { return m_message; }
    const std::optional<platform::OsError>& os_error() const { return m_os_error; }

    // "invalid Zip archive: <message>", "unsupported Zip archive: <message>", the OS error's text
    // form, or the decompressor's message alone.
    std::string text() const;

  private:
    ZipError(ZipErrorKind kind, std::string message, std::optional<platform::OsError> os_error)
        : m_kind(kind), m_message(std::move(message)), m_os_error(std::move(os_error)) {}

    ZipErrorKind m_kind;
    std::string m_message;
    std::optional<platform::OsError> m_os_error;
};

}  // namespace velqa::zip
