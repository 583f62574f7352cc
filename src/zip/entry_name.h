// Entry names: decoding the stored bytes to UTF-8, and deciding where an entry lands below the
// target directory. The check is pure, so it can be tested over a table of names.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace velqa::zip {

// Bit 11 set: UTF-8, each invalid sequence becoming U+FFFD.
std::string decode_utf8_name(std::string_view raw);
// Bit 11 clear: code page 437, the original PC character set.
std::string decode_cp437_name(std::string_view raw);

// The name as a relative path below the target directory, components joined by '/', with "."
// dropped and each ".." taking back the component before it; empty for the directory itself.
// Nothing when the name holds a NUL, is absolute (a leading slash or backslash, which covers UNC
// names, or a drive letter and colon), or when a ".." would climb above the directory at any
// point. Slash and backslash both separate components.
std::optional<std::string> enclosed_relative_path(std::string_view name);

}  // namespace velqa::zip
