// UTF-16LE byte sequences, as the system stores texts in files and in the registry, to and from
// UTF-8. An odd last byte is no code unit and is left out. Strict decoding refuses an unpaired
// surrogate; lossy decoding makes each one U+FFFD.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velqa::text {

std::optional<std::string> utf16le_to_utf8(std::span<const std::byte> bytes);

std::string utf16le_to_utf8_lossy(std::span<const std::byte> bytes);

// Each invalid UTF-8 sequence becomes U+FFFD; no terminator is added.
std::vector<std::byte> utf8_to_utf16le(std::string_view text);

}  // namespace velqa::text
