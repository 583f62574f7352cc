// UTF-16 to and from UTF-8: as code units (the Windows system edge), and as UTF-16LE byte
// sequences (texts stored in files and in the registry; an odd last byte is no code unit and is
// left out). Strict decoding refuses an unpaired (lone) surrogate; lossy decoding makes each one
// U+FFFD.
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

// The UTF-8 form of `units` when every unit belongs to a valid character; false otherwise.
bool utf16_to_utf8(std::u16string_view units, std::string& out);

// The UTF-8 form of `units`, each lone surrogate written as U+FFFD.
std::string utf16_to_utf8_lossy(std::u16string_view units);

// The UTF-16 form of `bytes`, each maximal invalid UTF-8 subsequence written as U+FFFD.
std::u16string utf8_to_utf16_lossy(std::string_view bytes);

}  // namespace velqa::text
