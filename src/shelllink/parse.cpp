#include <cstdio>
#include <string_view>

#include "shelllink/byte_reader.h"
#include "shelllink/extra_data.h"
#include "shelllink/shell_link.h"
#include "text/utf16.h"
#include "text/utf8.h"

namespace velqa::shelllink {
namespace {

using Step = Expected<void, ShellLinkError>;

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

constexpr StringField kStringFields[] = {
    {kHasName, "NAME_STRING", &ShellLink::name},
    {kHasRelativePath, "RELATIVE_PATH", &ShellLink::relative_path},
    {kHasWorkingDir, "WORKING_DIR", &ShellLink::working_dir},
    {kHasArguments, "COMMAND_LINE_ARGUMENTS", &ShellLink::arguments},
    {kHasIconLocation, "ICON_LOCATION", &ShellLink::icon_location},
};

ShellLinkHeader parse_header(std::span<const std::byte> bytes) {
    const auto at = [&]<typename Int>(std::size_t offset, Int) {
        return ByteReader::little_endian<Int>(bytes.subspan(offset, sizeof(Int)));
    };
    // HeaderSize (0) and LinkCLSID (4) play no part in reading the rest.
    ShellLinkHeader header;
    header.link_flags = at(20, std::uint32_t{});
    header.file_attributes = at(24, std::uint32_t{});
    header.creation_time = at(28, std::uint64_t{});
    header.access_time = at(36, std::uint64_t{});
    header.write_time = at(44, std::uint64_t{});
    header.file_size = at(52, std::uint32_t{});
    header.icon_index = at(56, std::int32_t{});
    header.show_command = at(60, std::uint32_t{});
    header.hot_key = at(64, std::uint16_t{});
    return header;
}

Step parse_id_list(ByteReader& reader, ShellLink& link) {
    const std::size_t start = reader.offset();
    const auto size = reader.read<std::uint16_t>();
    const auto items = size ? reader.take(*size) : std::nullopt;
    if (!items)
        return unexpected(truncated("LinkTargetIDList", start));
    link.id_list.emplace(items->begin(), items->end());
    return {};
}

Step parse_link_info(ByteReader& reader, ShellLink& link) {
    const std::size_t start = reader.offset();
    const auto size = reader.peek<std::uint32_t>();
    // A size below that of its own size field still takes the field: the next structure cannot
    // begin inside it.
    const auto whole = size ? reader.take(std::max<std::uint32_t>(*size, 4)) : std::nullopt;
    if (!whole)
        return unexpected(truncated("LinkInfo", start));
    link.link_info.emplace(whole->begin(), whole->end());
    return {};
}

Step parse_string(ByteReader& reader, const StringField& field, ShellLink& link) {
    const std::size_t start = reader.offset();
    const bool unicode = (link.header.link_flags & kIsUnicode) != 0;
    const auto count = reader.read<std::uint16_t>();
    const auto bytes =
        count ? reader.take(unicode ? std::size_t{*count} * 2 : *count) : std::nullopt;
    if (!bytes)
        return unexpected(truncated(field.name, start));

    std::optional<std::string> text;
    if (unicode) {
        text = text::utf16le_to_utf8(*bytes);
    } else {
        const std::string_view raw(reinterpret_cast<const char*>(bytes->data()), bytes->size());
        if (text::is_valid_utf8(raw))
            text.emplace(raw);
    }
    // Only the description may be damaged: nothing reads it, so it is kept in its lossy form.
    if (!text && field.flag == kHasName) {
        text = unicode ? text::utf16le_to_utf8_lossy(*bytes)
                       : text::to_utf8_lossy(
                             {reinterpret_cast<const char*>(bytes->data()), bytes->size()});
    }
    if (!text) {
        return unexpected(ShellLinkError(
            ShellLinkErrorKind::UndecodableText,
            "the " + std::string(field.name) + " text of the shell link, at byte " +
                std::to_string(start) +
                (unicode ? ", holds an unpaired UTF-16 surrogate" : ", is not valid UTF-8")));
    }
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
        const std::size_t start = reader.offset();
        const auto size = reader.peek<std::uint32_t>();
        if (!size)
            return unexpected(truncated("extra-data block", start));
        if (*size < 4)
            break;
        const auto block = reader.take(*size);
        if (!block)
            return unexpected(truncated("extra-data block", start));
        if (*size < 8)
            return unexpected(unknown_block(start, std::nullopt, *size));
        const auto signature = ByteReader::little_endian<std::uint32_t>(block->subspan(4, 4));
        if (!is_known_extra_data_block(signature, *size)) {
            return unexpected(unknown_block(start, signature, *size));
        }
        const auto data = block->subspan(8);
        link.extra_data.push_back({signature, {data.begin(), data.end()}});
    }
    return {};
}

}  // namespace

Expected<ShellLink, ShellLinkError> parse_shell_link(std::span<const std::byte> bytes) {
    if (bytes.size() < kHeaderSize) {
        return unexpected(ShellLinkError(ShellLinkErrorKind::TooShort,
                                         "the shell link is shorter than its 76-byte header (" +
                                             std::to_string(bytes.size()) + " bytes)"));
    }
    ShellLink link;
    link.header = parse_header(bytes);
    ByteReader reader(bytes);
    (void)reader.take(kHeaderSize);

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
    if (auto step = parse_extra_data(reader, link); !step)
        return unexpected(step.error());
    return link;
}

}  // namespace velqa::shelllink
