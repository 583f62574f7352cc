/*
 * Parses the bytes of a shell link into a ShellLink, reading its structures in file order: the
 * fixed header, then the LinkTargetIDList and LinkInfo when LinkFlags announce them, then the
 * string fields in table order, then the extra-data blocks to the end. One reader moves through
 * the bytes and each step starts where the last one stopped, so the steps must run in this order.
 * Each step returns a failed Step carrying a ShellLinkError that names the structure and its start
 * offset, and the first failure ends the parse.
 */
#include <cstdio>
#include <string_view>

#include "base/byte_reader.h"
#include "shelllink/extra_data.h"
#include "shelllink/shell_link.h"
#include "text/utf16.h"
#include "text/utf8.h"

namespace velqa::shelllink {
namespace {

using Step = Expected<void, ShellLinkError>;

// The offset given is where the structure starts, not where the bytes ran out.
ShellLinkError truncated(std::string_view structure, std::size_t offset) {
    return ShellLinkError(ShellLinkErrorKind::Truncated,
                          "the shell link ends inside its " + std::string(structure) +
                              ", which begins at byte " + std::to_string(offset));
}

// Under the field names the format gives them, for the error texts.
struct StringField {
    std::uint32_t flag;
    const char* name;
    std::optional<std::string> ShellLink::*member;
};

// The entries follow the order in which the strings follow one another in the file, and
// parse_shell_link reads them by walking this table, so reordering it would misread every link
// with more than one string.
constexpr StringField kStringFields[] = {
    {kHasName, "NAME_STRING", &ShellLink::name},
    {kHasRelativePath, "RELATIVE_PATH", &ShellLink::relative_path},
    {kHasWorkingDir, "WORKING_DIR", &ShellLink::working_dir},
    {kHasArguments, "COMMAND_LINE_ARGUMENTS", &ShellLink::arguments},
    {kHasIconLocation, "ICON_LOCATION", &ShellLink::icon_location},
};

// Needs at least kHeaderSize bytes, which parse_shell_link checks first. After the 20 skipped
// bytes the fields take 46 more, up to offset 66, so the last 10 bytes of the header are not read.
ShellLinkHeader parse_header(std::span<const std::byte> bytes) {
    ByteReader reader(bytes.first(kHeaderSize));
    reader.skip(4 + 16);  // HeaderSize and LinkCLSID play no part in reading the rest
    ShellLinkHeader header;
    header.link_flags = reader.u32();
    header.file_attributes = reader.u32();
    header.creation_time = reader.u64();
    header.access_time = reader.u64();
    header.write_time = reader.u64();
    header.file_size = reader.u32();
    header.icon_index = static_cast<std::int32_t>(reader.u32());
    header.show_command = reader.u32();
    header.hot_key = reader.u16();
    return header;
}

Step parse_id_list(ByteReader& reader, ShellLink& link) {
    const std::size_t start = reader.position();
    // The u16 is the byte count of the items that follow it, and the count itself is not kept. One
    // ok() check covers both the count read and the take.
    const auto items = reader.bytes(reader.u16());
    if (!reader.ok())
        return unexpected(truncated("LinkTargetIDList", start));
    link.id_list.emplace(items.begin(), items.end());
    return {};
}

Step parse_link_info(ByteReader& reader, ShellLink& link) {
    const std::size_t start = reader.position();
    // Reads the size through a copy, so the reader still stands at the start and the bytes taken
    // include the size field, since link_info keeps the whole structure.
    const std::uint32_t size = ByteReader(reader).u32();
    // A size below that of its own size field still takes the field: the next structure cannot
    // begin inside it.
    const auto whole = reader.bytes(std::max<std::uint32_t>(size, 4));
    if (!reader.ok())
        return unexpected(truncated("LinkInfo", start));
    link.link_info.emplace(whole.begin(), whole.end());
    return {};
}

Step parse_string(ByteReader& reader, const StringField& field, ShellLink& link) {
    const std::size_t start = reader.position();
    const bool unicode = (link.header.link_flags & kIsUnicode) != 0;
    const std::size_t count = reader.u16();
    // The count is in characters: under IsUnicode 5 characters take 10 bytes, otherwise 5 bytes.
    const auto bytes = reader.bytes(unicode ? count * 2 : count);
    if (!reader.ok())
        return unexpected(truncated(field.name, start));

    std::optional<std::string> text;
    if (unicode) {
        text = text::utf16le_to_utf8(bytes);
    } else {
        const std::string_view raw(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        if (text::is_valid_utf8(raw))
            text.emplace(raw);
    }
    // Only the description may be damaged: nothing reads it, so it is kept in its lossy form.
    if (!text && field.flag == kHasName) {
        text =
            unicode
                ? text::utf16le_to_utf8_lossy(bytes)
                : text::to_utf8_lossy({reinterpret_cast<const char*>(bytes.data()), bytes.size()});
    }
    if (!text) {
        return unexpected(ShellLinkError(
            ShellLinkErrorKind::UndecodableText,
            "the " + std::string(field.name) + " text of the shell link, at byte " +
                std::to_string(start) +
                (unicode ? ", holds an unpaired UTF-16 surrogate" : ", is not valid UTF-8")));
    }
    // Stores through the table entry's member pointer, so this one function fills each of the five
    // string fields.
    link.*field.member = std::move(text);
    return {};
}

ShellLinkError unknown_block(std::size_t offset, std::optional<std::uint32_t> signature,
                             std::uint32_t size) {
    char text[160];
    if (signature) {
        std::snprintf(text, sizeof text,
                      "the extra-data block at byte %zu, with signature 0x%08X and size %u, "
                      "matches no block of the shell-link format",
                      offset, *signature, size);
    } else {
        std::snprintf(text, sizeof text,
                      "the extra-data block at byte %zu, of size %u, is too small for a signature",
                      offset, size);
    }
    return ShellLinkError(ShellLinkErrorKind::UnknownExtraBlock, text);
}

// Blocks follow one another until a terminal block (a size below 4). A file that ends right where
// a block would begin has simply left the terminal block out; what follows one is ignored.
Step parse_extra_data(ByteReader& reader, ShellLink& link) {
    while (reader.remaining() > 0) {
        const std::size_t start = reader.position();
        ByteReader ahead(reader);
        // The size is read through ahead, a copy, so a terminal block leaves the reader where it
        // was and a block taken below includes its size field.
        const std::uint32_t size = ahead.u32();
        if (!ahead.ok())
            return unexpected(truncated("extra-data block", start));
        if (size < 4)
            break;
        const auto block = reader.bytes(size);
        if (!reader.ok())
            return unexpected(truncated("extra-data block", start));
        // Sizes 4 to 7 pass the terminal test yet leave no room for the signature at bytes 4 to 7.
        if (size < 8)
            return unexpected(unknown_block(start, std::nullopt, size));
        const std::uint32_t signature = ByteReader(block.subspan(4, 4)).u32();
        if (!is_known_extra_data_block(signature, size)) {
            return unexpected(unknown_block(start, signature, size));
        }
        // For a block of size 0x0C this keeps the last 4 bytes; the size and signature fields are
        // not stored.
        const auto data = block.subspan(8);
        link.extra_data.push_back({signature, {data.begin(), data.end()}});
    }
    return {};
}

}  // namespace

Expected<ShellLink, ShellLinkError> parse_shell_link(std::span<const std::byte> bytes) {
    // parse_header reads the first 76 bytes with no checks of its own, so this test must come
    // before it.
    if (bytes.size() < kHeaderSize) {
        return unexpected(ShellLinkError(ShellLinkErrorKind::TooShort,
                                         "the shell link is shorter than its 76-byte header (" +
                                             std::to_string(bytes.size()) + " bytes)"));
    }
    ShellLink link;
    link.header = parse_header(bytes);
    // A second reader over all the bytes, moved past the header, carries the position through
    // every later step.
    ByteReader reader(bytes);
    reader.skip(kHeaderSize);

    const std::uint32_t flags = link.header.link_flags;
    if (flags & kHasLinkTargetIdList) {
        if (auto step = parse_id_list(reader, link); !step)
            return unexpected(step.error());
    }
    if (flags & kHasLinkInfo) {
        if (auto step = parse_link_info(reader, link); !step)
            return unexpected(step.error());
    }
    for (const StringField& field : kStringFields) {
        if (!(flags & field.flag))
            continue;
        if (auto step = parse_string(reader, field, link); !step) {
            return unexpected(step.error());
        }
    }
    // Extra data is read whatever the flags say; when nothing is left after the strings, it yields
    // no blocks.
    if (auto step = parse_extra_data(reader, link); !step)
        return unexpected(step.error());
    return link;
}

}  // namespace velqa::shelllink
