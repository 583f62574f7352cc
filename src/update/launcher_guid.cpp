/*
 * Cuts the launcher GUID out of shortcut argument text at a fixed byte offset, and turns a failed
 * cut into the wording used in messages.
 */
#include "update/launcher_guid.h"

#include "text/utf8.h"

namespace velqa::update {

namespace {
// The launcher's uninstall shortcut holds the GUID from the fourth byte of its arguments on.
constexpr std::size_t kGuidOffset = 3;
}  // namespace

std::string_view guid_cut_error_text(GuidCutError error) {
    switch (error) {
        case GuidCutError::TooShort:
            return "they are shorter than three bytes";
        case GuidCutError::InsideCharacter:
            return "their fourth byte lies inside a character";
    }
    // Reached only for a value outside the two named cases, since each of them returns.
    return "they hold no GUID";
}

Expected<std::string_view, GuidCutError> launcher_guid_from_arguments(std::string_view arguments) {
    if (arguments.size() < kGuidOffset)
        return unexpected(GuidCutError::TooShort);
    // The size check guards the index: text of exactly three bytes passes both checks and gives an
    // empty view.
    if (arguments.size() > kGuidOffset &&
        text::is_utf8_continuation(static_cast<unsigned char>(arguments[kGuidOffset]))) {
        return unexpected(GuidCutError::InsideCharacter);
    }
    return arguments.substr(kGuidOffset);
}

}  // namespace velqa::update
