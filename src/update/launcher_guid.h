// The launcher GUID within the uninstall shortcut's argument text: everything from byte offset 3
// of the UTF-8 text on, unchanged. The first three bytes are skipped whatever they hold; nothing
// is trimmed, unquoted or validated. The cut fails when the text is shorter than three bytes or
// when offset 3 falls inside a character.
#pragma once

#include <string_view>

#include "base/expected.h"

namespace velqa::update {

enum class GuidCutError {
    TooShort,         // fewer than three bytes
    InsideCharacter,  // the byte at offset 3 continues a character
};

std::string_view guid_cut_error_text(GuidCutError error);

// A view into `arguments`.
Expected<std::string_view, GuidCutError> launcher_guid_from_arguments(std::string_view arguments);

}  // namespace velqa::update
