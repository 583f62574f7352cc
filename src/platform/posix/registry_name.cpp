/*
 * Handles key and value names: it splits backslash key paths into parts, folds names to upper case
 * for case-insensitive comparison and ordering, and maps key names to folder names and back.
 * folder_for folds a name and escapes bytes a folder name must not hold. name_from_folder undoes
 * only the escaping, so names read back from folders come out in folded form.
 */
#include "platform/posix/registry_name.h"

#include <utf8proc.h>

#include <cerrno>

#include "text/utf8.h"

namespace velqa::platform::registry_name {

Expected<std::vector<std::string>, OsError> split_key_path(std::string_view key_path) {
    if (key_path.size() > 1 && key_path.back() == '\\')
        key_path.remove_suffix(1);
    std::vector<std::string> parts;
    // The empty path means the root key and yields no parts.
    if (key_path.empty())
        return parts;
    if (!text::is_valid_utf8(key_path))
        return unexpected(OsError::from_code(EINVAL));
    for (;;) {
        const std::size_t end = key_path.find('\\');
        const std::string_view part = key_path.substr(0, end);
        // Empty parts, from a leading or doubled backslash as in \A or A\\B, are refused.
        if (part.empty())
            return unexpected(OsError::from_code(EINVAL));
        parts.emplace_back(part);
        if (end == std::string_view::npos)
            return parts;
        key_path.remove_prefix(end + 1);
    }
}

std::optional<std::string> folded(std::string_view name) {
    std::string out;
    out.reserve(name.size());
    while (!name.empty()) {
        const text::Utf8Step step = text::decode_utf8_step(name);
        if (!step.valid)
            return std::nullopt;
        // Folding works per code point, so the byte length of the result may differ from the
        // input.
        const auto upper = utf8proc_toupper(static_cast<utf8proc_int32_t>(step.code_point));
        text::append_utf8(out, static_cast<char32_t>(upper));
        name.remove_prefix(step.length);
    }
    return out;
}

bool same_name(std::string_view a, std::string_view b) {
    const auto folded_a = folded(a);
    const auto folded_b = folded(b);
    // When either name is not valid UTF-8, only an exact byte match counts.
    return folded_a && folded_b ? *folded_a == *folded_b : a == b;
}

bool name_less(std::string_view a, std::string_view b) {
    const std::string folded_a = folded(a).value_or(std::string(a));
    const std::string folded_b = folded(b).value_or(std::string(b));
    // Ties on the folded form fall back to bytes, so "ABC" sorts before "abc" and the order stays
    // strict.
    return folded_a != folded_b ? folded_a < folded_b : a < b;
}

std::string folder_for(std::string_view key_name) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    const std::string name = folded(key_name).value_or(std::string(key_name));
    std::string folder;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const auto byte = static_cast<unsigned char>(name[i]);
        // An escaped byte becomes % and two upper-case hex digits: "a/b" becomes "A%2FB" and ".x"
        // becomes "%2EX", so no folder name starts with a dot or holds a slash.
        const bool escaped =
            byte == '%' || byte == '/' || byte < 0x20 || byte == 0x7F || (i == 0 && byte == '.');
        if (!escaped) {
            folder += name[i];
            continue;
        }
        folder += '%';
        folder += kHex[byte >> 4];
        folder += kHex[byte & 0xF];
    }
    return folder;
}

namespace {

int hex_digit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string name_from_folder(std::string_view folder) {
    std::string name;
    for (std::size_t i = 0; i < folder.size(); ++i) {
        // Needs two characters after the %; a % with fewer, or with digits outside 0-9 and A-F, is
        // kept as is.
        if (folder[i] == '%' && i + 2 < folder.size()) {
            const int high = hex_digit(folder[i + 1]);
            const int low = hex_digit(folder[i + 2]);
            if (high >= 0 && low >= 0) {
                name += static_cast<char>(high * 16 + low);
                i += 2;
                continue;
            }
        }
        name += folder[i];
    }
    return name;
}

}  // namespace velqa::platform::registry_name
