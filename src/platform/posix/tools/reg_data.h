// Value data as the registry tool reads it from its command line and shows it: texts stored as
// UTF-16LE with a terminating NUL (a REG_MULTI_SZ list with "\0" between its strings on the
// command line), REG_DWORD from decimal or 0x hexadecimal, REG_BINARY from hexadecimal digits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/expected.h"

namespace velqa::platform::reg_tool {

// The types the tool writes, by name (REG_SZ, REG_EXPAND_SZ, REG_MULTI_SZ, REG_DWORD,
// REG_BINARY; any case).
std::optional<std::uint32_t> writable_type(std::string_view name);
// The name of any type number, as the system calls it.
std::string type_name(std::uint32_t type);

// The bytes to store for a command-line text; the error tells what is wrong with it.
Expected<std::vector<std::byte>, std::string> parse_data(std::uint32_t type, std::string_view text);
// The data shown on one line: texts without their trailing NULs and with "\0" for the others,
// numbers in hexadecimal, everything else as hexadecimal bytes.
std::string display_data(std::uint32_t type, std::span<const std::byte> data);

std::vector<std::byte> utf16le(std::string_view utf8);
std::string utf8_from_utf16le(std::span<const std::byte> data);

}  // namespace velqa::platform::reg_tool
