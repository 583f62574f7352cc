/*
 * Parses and prints semantic versions. Parsing first splits off the build part at the first '+'.
 * It then splits off the pre-release part at the first '-' of what remains. Each part is checked
 * as dot-separated identifiers, and finally exactly three dot-separated numbers are read. text()
 * reassembles the same form, so a parsed version prints back as its input.
 */
#include "shell/semantic_version.h"

#include <charconv>

#include "text/decimal.h"

namespace velqa::shell {
namespace {

using text::is_ascii_digit;

bool is_identifier_char(char c) {
    return is_ascii_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
}

// Numeric parts carry no leading zero.
std::optional<std::uint64_t> parse_number(std::string_view text) {
    // "0" alone is allowed, while "01" is refused before any digits are read.
    if (text.size() > 1 && text.front() == '0')
        return std::nullopt;
    return text::parse_decimal_digits(text);
}

// Dot-separated identifiers; numeric ones in a pre-release must not have leading zeros.
bool valid_identifiers(std::string_view text, bool numeric_rule) {
    // An empty part after '+' or '-' is refused, e.g. "1.0.0-".
    if (text.empty())
        return false;
    std::size_t start = 0;
    while (true) {
        const std::size_t dot = text.find('.', start);
        const std::string_view part = text.substr(
            start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        // A leading, trailing or doubled dot gives an empty part, as in "alpha..1".
        if (part.empty())
            return false;
        bool all_digits = true;
        for (char c : part) {
            if (!is_identifier_char(c))
                return false;
            all_digits = all_digits && is_ascii_digit(c);
        }
        // Build identifiers pass false, so "+007" is accepted while "-007" is not.
        if (numeric_rule && all_digits && part.size() > 1 && part.front() == '0')
            return false;
        if (dot == std::string_view::npos)
            return true;
        start = dot + 1;
    }
}

}  // namespace

std::string SemanticVersion::text() const {
    std::string result =
        std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
    if (!pre_release.empty())
        result += "-" + pre_release;
    if (!build.empty())
        result += "+" + build;
    return result;
}

std::optional<SemanticVersion> parse_semantic_version(std::string_view text) {
    SemanticVersion version;
    // The build part is split off first because it may contain '-', e.g. "1.0.0+build-5" keeps
    // "build-5" as the build.
    if (const std::size_t plus = text.find('+'); plus != std::string_view::npos) {
        if (!valid_identifiers(text.substr(plus + 1), false))
            return std::nullopt;
        version.build = std::string(text.substr(plus + 1));
        text = text.substr(0, plus);
    }
    if (const std::size_t dash = text.find('-'); dash != std::string_view::npos) {
        if (!valid_identifiers(text.substr(dash + 1), true))
            return std::nullopt;
        version.pre_release = std::string(text.substr(dash + 1));
        text = text.substr(0, dash);
    }
    std::uint64_t* const parts[] = {&version.major, &version.minor, &version.patch};
    for (std::size_t index = 0; index < 3; ++index) {
        const std::size_t dot = text.find('.');
        if ((index < 2) == (dot == std::string_view::npos))
            return std::nullopt;
        const auto number = parse_number(text.substr(0, dot));
        if (!number)
            return std::nullopt;
        *parts[index] = *number;
        text = index < 2 ? text.substr(dot + 1) : std::string_view();
    }
    return version;
}

}  // namespace velqa::shell
