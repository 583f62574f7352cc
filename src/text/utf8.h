// UTF-8 decoding shared by every reader and printer: strict validation, and the lossy form in
// which each maximal invalid subsequence becomes one U+FFFD.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace velqa::text {

// One step of decoding: a code point and the bytes it took, or an invalid sequence of `length`
// bytes (the longest prefix that could have begun a valid character, at least one byte).
struct Utf8Step {
    char32_t code_point;
    std::size_t length;
    bool valid;
};

Utf8Step decode_utf8_step(std::string_view bytes);

bool is_valid_utf8(std::string_view bytes);

std::string to_utf8_lossy(std::string_view bytes);

void append_utf8(std::string& out, char32_t code_point);

inline bool is_utf8_continuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

}  // namespace velqa::text
