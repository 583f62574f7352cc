// The error value the update's steps hand back to their callers. It holds exactly one kind, an
// operating-system input/output error or an HTTP client error, and owns it; its text form is the
// wrapped error's own text with nothing added. It can only be made from one of those two errors.
#pragma once

#include <ostream>
#include <string>
#include <variant>

#include "http/http_error.h"
#include "platform/os_error.h"

namespace velqa::update {

struct IoKind {
    platform::OsError error;
};
struct HttpKind {
    http::HttpError error;
};

using UpdaterErrorKind = std::variant<IoKind, HttpKind>;

// Writes the kind's text form into the sink; the result is the sink, whose state tells whether
// the write succeeded.
std::ostream& display_error_kind(const UpdaterErrorKind& kind, std::ostream& sink);

class UpdaterError {
  public:
    explicit UpdaterError(http::HttpError error) : m_kind(HttpKind{std::move(error)}) {}

    const UpdaterErrorKind& kind() const { return m_kind; }
    std::string text() const;

  private:
    friend UpdaterError error_from_io(platform::OsError error);
    explicit UpdaterError(IoKind kind) : m_kind(std::move(kind)) {}

    UpdaterErrorKind m_kind;
};

UpdaterError error_from_io(platform::OsError error);

std::ostream& operator<<(std::ostream& sink, const UpdaterError& error);

}  // namespace velqa::update
