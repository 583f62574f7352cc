// A Windows shell link (.lnk) in the published MS-SHLLINK layout, parsed into plain records.
//
// The parse validates once: it fails when the bytes are shorter than the 76-byte header, end inside
// a structure the LinkFlags announce (LinkTargetIDList, LinkInfo, a string field, an extra-data
// block), hold a RELATIVE_PATH, WORKING_DIR, COMMAND_LINE_ARGUMENTS or ICON_LOCATION text that does
// not decode, or hold an extra-data block whose signature and size match no block of the format.
// Nothing else is judged: HeaderSize, LinkCLSID, the item IDs and LinkInfo's inner fields are kept
// as they stand, a NAME_STRING that does not decode is kept with U+FFFD in place of the damage,
// and bytes after the terminal block are ignored.
//
// Texts are held as UTF-8. Under IsUnicode a field's characters are UTF-16LE code units; without
// it the field's bytes are read as UTF-8, not in a code page.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/expected.h"
#include "platform/file.h"
#include "shelllink/shell_link_error.h"

namespace velqa::shelllink {

// LinkFlags bits that decide the layout.
inline constexpr std::uint32_t kHasLinkTargetIdList = 0x01;
inline constexpr std::uint32_t kHasLinkInfo = 0x02;
inline constexpr std::uint32_t kHasName = 0x04;
inline constexpr std::uint32_t kHasRelativePath = 0x08;
inline constexpr std::uint32_t kHasWorkingDir = 0x10;
inline constexpr std::uint32_t kHasArguments = 0x20;
inline constexpr std::uint32_t kHasIconLocation = 0x40;
inline constexpr std::uint32_t kIsUnicode = 0x80;

inline constexpr std::size_t kHeaderSize = 76;

struct ShellLinkHeader {
    std::uint32_t link_flags = 0;
    std::uint32_t file_attributes = 0;
    std::uint64_t creation_time = 0;  // FILETIME values, unchecked
    std::uint64_t access_time = 0;
    std::uint64_t write_time = 0;
    std::uint32_t file_size = 0;
    std::int32_t icon_index = 0;
    std::uint32_t show_command = 0;
    std::uint16_t hot_key = 0;
};

struct ExtraDataBlock {
    std::uint32_t signature = 0;
    std::vector<std::byte> data;  // the block after its size and signature fields
};

struct ShellLink {
    ShellLinkHeader header;
    std::optional<std::vector<std::byte>> id_list;    // the IDList, without its size field
    std::optional<std::vector<std::byte>> link_info;  // the whole LinkInfo structure
    std::optional<std::string> name;
    std::optional<std::string> relative_path;
    std::optional<std::string> working_dir;
    std::optional<std::string> arguments;  // COMMAND_LINE_ARGUMENTS; absent when HasArguments clear
    std::optional<std::string> icon_location;
    std::vector<ExtraDataBlock> extra_data;
};

Expected<ShellLink, ShellLinkError> parse_shell_link(std::span<const std::byte> bytes);

// A shortcut is a few kilobytes: a file larger than this is refused before it is read whole.
inline constexpr std::size_t kMaxShellLinkSize = 16 * 1024 * 1024;

// Reads the file from its current position to its end in one go, then parses what it read. A
// file of more than kMaxShellLinkSize bytes, or one that grows past that while it is read, fails
// with TooLarge.
Expected<ShellLink, ShellLinkError> read_shell_link(platform::File& file);

}  // namespace velqa::shelllink
