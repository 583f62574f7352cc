#include "text/path_text.h"

#include <type_traits>

#include "text/utf16.h"
#include "text/utf8.h"

namespace velqa::text {
namespace {

// A path's native text is UTF-16 on Windows and bytes elsewhere; a template, so that only the
// host's branch is compiled.
template <typename Native>
bool text_of(const Native& native, std::string& text) {
    if constexpr (std::is_same_v<typename Native::value_type, char>) {
        if (!is_valid_utf8(native))
            return false;
        text = native;
        return true;
    } else {
        static_assert(sizeof(typename Native::value_type) == sizeof(char16_t));
        return utf16_to_utf8(
            std::u16string_view(reinterpret_cast<const char16_t*>(native.data()), native.size()),
            text);
    }
}

}  // namespace

bool path_to_text(const std::filesystem::path& path, std::string& text) {
    return text_of(path.native(), text);
}

std::filesystem::path path_from_text(std::string_view text) {
    return std::filesystem::path(
        std::u8string_view(reinterpret_cast<const char8_t*>(text.data()), text.size()));
}

}  // namespace velqa::text
