/*
 * Gives UpdaterError its text and stream forms by visiting the kind it holds; both kinds wrap
 * their error in a member named error, so one generic lambda serves both.
 */
#include "update/updater_error.h"

namespace velqa::update {

std::ostream& display_error_kind(const UpdaterErrorKind& kind, std::ostream& sink) {
    return sink << std::visit([](const auto& held) { return held.error.text(); }, kind);
}

std::string UpdaterError::text() const {
    return std::visit([](const auto& held) { return held.error.text(); }, m_kind);
}

UpdaterError error_from_io(platform::OsError error) {
    return UpdaterError(IoKind{std::move(error)});
}

std::ostream& operator<<(std::ostream& sink, const UpdaterError& error) {
    return display_error_kind(error.kind(), sink);
}

}  // namespace velqa::update
