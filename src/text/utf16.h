// UTF-16 beside UTF-8: the Windows system edge speaks UTF-16, the program UTF-8. A lone surrogate
// (a UTF-16 unit that is half of a pair without its other half) is not valid Unicode.
#pragma once

#include <string>
#include <string_view>

namespace velqa::text {

// The UTF-8 form of `units` when every unit belongs to a valid character; false otherwise.
bool utf16_to_utf8(std::u16string_view units, std::string& out);

// The UTF-8 form of `units`, each lone surrogate written as U+FFFD.
std::string utf16_to_utf8_lossy(std::u16string_view units);

// The UTF-16 form of `bytes`, each maximal invalid UTF-8 subsequence written as U+FFFD.
std::u16string utf8_to_utf16_lossy(std::string_view bytes);

}  // namespace velqa::text
