// A semantic version ("major.minor.patch", an optional "-pre-release" and "+build" part), read by
// the rules of Semantic Versioning 2.0: no leading zeros in numbers, non-empty dot-separated
// identifiers of letters, digits and hyphens.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velqa::shell {

struct SemanticVersion {
    std::uint64_t major = 0;
    std::uint64_t minor = 0;
    std::uint64_t patch = 0;
    std::string pre_release;  // empty when there is none
    std::string build;        // empty when there is none

    // "0.1.1", with "-pre" and "+build" when present.
    std::string text() const;

    friend bool operator==(const SemanticVersion&, const SemanticVersion&) = default;
};

// Nothing when the text is not a semantic version.
std::optional<SemanticVersion> parse_semantic_version(std::string_view text);

}  // namespace velqa::shell
