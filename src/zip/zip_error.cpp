/*
 * Formats an error for printing. Format and support problems get a fixed prefix, an I/O error
 * shows its OS error's text, and a decompressor error shows its message alone.
 */
#include "zip/zip_error.h"

namespace velqa::zip {

std::string ZipError::text() const {
    switch (m_kind) {
        case ZipErrorKind::Invalid:
            return "invalid Zip archive: " + m_message;
        case ZipErrorKind::Unsupported:
            return "unsupported Zip archive: " + m_message;
        case ZipErrorKind::Io:
            return m_os_error ? m_os_error->text() : m_message;
        case ZipErrorKind::Decompressor:
            return m_message;
    }
    return m_message;
}

}  // namespace velqa::zip
