/*
 * Checks parse_shell_link by building link bytes with LinkBuilder and feeding the parser either
 * the whole link or a prefix of it. Successful parses are checked field by field: header, id list,
 * link info, the string fields and the extra-data blocks. Failures are checked by the error's kind
 * and the exact text of its message. full_link lays down every structure once, and its builder's
 * spans() gives where each one begins and ends, so the truncation tests can cut inside any of
 * them. The TextCase and BlockCase tables are run across several fields and block signatures.
 */
#include "shelllink/shell_link.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "shelllink/link_builder.h"

namespace velqa::shelllink {
namespace {

using testing::LinkBuilder;

// Each value is narrowed to a std::byte, so a value above 0xFF keeps only its low eight bits;
// character literals such as 'C' are promoted to unsigned first.
std::vector<std::byte> bytes_of(std::initializer_list<unsigned> values) {
    std::vector<std::byte> out;
    for (unsigned v : values)
        out.push_back(static_cast<std::byte>(v));
    return out;
}

// Every structure the format knows, in its order.
LinkBuilder full_link(std::uint32_t flags) {
    // The flags passed in are the starting header flags; the Unicode and byte variants of the link
    // differ only by this argument.
    LinkBuilder builder(flags);
    builder.id_list({bytes_of({0x1F, 0x50, 0xE0, 0x4F}), bytes_of({0x2F, 'C', ':', '\\', 0})})
        .link_info("C:\\Apps\\Velqa\\uninstall.exe")
        .text(kHasName, "Uninstall Velqa Launcher")
        .text(kHasRelativePath, ".\\uninstall.exe")
        .text(kHasWorkingDir, "C:\\Apps\\Velqa")
        .text(kHasArguments, "/x {6C2B-Grüße}")
        .text(kHasIconLocation, "C:\\Apps\\Velqa\\icon.ico")
        .block(0xA0000003, 0x60)
        .block(0xA0000009, 0x20)
        .terminal();
    // Hands back the builder rather than its bytes, so tests can also ask for its spans().
    return builder;
}

TEST(ShellLink, ReadsEveryStructureOfAUnicodeLink) {
    // The Unicode link reads back flags 0xFF and the byte-string link 0x7F, so the two differ only
    // by the kIsUnicode bit.
    const auto bytes = full_link(kIsUnicode).bytes();
    const auto link = parse_shell_link(bytes);
    ASSERT_TRUE(link) << link.error().text();
    EXPECT_EQ(link->header.link_flags, 0xFFu);
    // The file size, icon index and show command are the builder's own header values, expected
    // here whatever the flags are.
    EXPECT_EQ(link->header.file_size, 0x1234u);
    EXPECT_EQ(link->header.icon_index, -3);
    EXPECT_EQ(link->header.show_command, 1u);
    ASSERT_TRUE(link->id_list);
    // The expected size is written as the sum of its parts: 2 + 4 + 2 + 5 + 2 = 15 bytes for the
    // two items of 4 and 5 bytes built in full_link.
    EXPECT_EQ(link->id_list->size(), 2u + 4 + 2 + 5 + 2);
    ASSERT_TRUE(link->link_info);
    EXPECT_EQ(link->link_info->size(), 0x1Cu + 0x11 + 27 + 2);
    EXPECT_EQ(link->name, "Uninstall Velqa Launcher");
    EXPECT_EQ(link->relative_path, ".\\uninstall.exe");
    EXPECT_EQ(link->working_dir, "C:\\Apps\\Velqa");
    EXPECT_EQ(link->arguments, "/x {6C2B-Grüße}");
    EXPECT_EQ(link->icon_location, "C:\\Apps\\Velqa\\icon.ico");
    ASSERT_EQ(link->extra_data.size(), 2u);
    EXPECT_EQ(link->extra_data[0].signature, 0xA0000003u);
    // A block's data leaves out the 8 bytes that carry its size and signature, so a 0x60-byte
    // block keeps 96 − 8 = 88 bytes.
    EXPECT_EQ(link->extra_data[0].data.size(), 0x60u - 8);
    EXPECT_EQ(link->extra_data[0].data[0], std::byte{8});
    EXPECT_EQ(link->extra_data[1].signature, 0xA0000009u);
}

// Without kIsUnicode the strings are stored as bytes and read as UTF-8, so the non-ASCII argument
// text comes back unchanged.
TEST(ShellLink, ReadsTheBytesOfALinkWithoutIsUnicodeAsUtf8) {
    const auto bytes = full_link(0).bytes();
    const auto link = parse_shell_link(bytes);
    ASSERT_TRUE(link) << link.error().text();
    EXPECT_EQ(link->header.link_flags, 0x7Fu);
    EXPECT_EQ(link->arguments, "/x {6C2B-Grüße}");
    EXPECT_EQ(link->working_dir, "C:\\Apps\\Velqa");
}

// A field whose flag is clear stays an empty optional, which is distinct from the empty string
// tested next.
TEST(ShellLink, GivesNoArgumentsWhenHasArgumentsIsClear) {
    LinkBuilder builder;
    builder.text(kHasWorkingDir, "C:\\Apps").text(kHasIconLocation, "icon.ico").terminal();
    const auto link = parse_shell_link(builder.bytes());
    ASSERT_TRUE(link) << link.error().text();
    EXPECT_FALSE(link->arguments);
    EXPECT_EQ(link->working_dir, "C:\\Apps");
    EXPECT_EQ(link->icon_location, "icon.ico");
}

// A field that is flagged present but has a count of zero yields "", not nullopt.
TEST(ShellLink, ReadsAnEmptyFieldAsAnEmptyText) {
    LinkBuilder builder;
    builder.text(kHasArguments, "").terminal();
    const auto link = parse_shell_link(builder.bytes());
    ASSERT_TRUE(link) << link.error().text();
    EXPECT_EQ(link->arguments, "");
}

// One string field, written with the bytes given: what the reader makes of it.
struct TextCase {
    const char* name;
    std::uint32_t flags;
    std::vector<std::byte> bytes;
    // The length written before the field: UTF-16 units when kIsUnicode is set, bytes otherwise;
    // for example, 'a',0,'b',0 has a count of 2.
    std::uint16_t count;
    std::optional<std::string> text;  // empty: the link cannot be parsed
};

// UTF-16 units are little-endian byte pairs, and a surrogate must be paired in the right order. A
// zero unit inside the count stays in the text, so the count decides the length, not a terminator.
// In byte mode only valid UTF-8 passes, so a code-page byte, a cut sequence or an encoded
// surrogate is refused.
const std::vector<TextCase> kTextCases = {
    {"utf-16 ascii", kIsUnicode, bytes_of({'a', 0, 'b', 0}), 2, "ab"},
    {"utf-16 beyond latin", kIsUnicode, bytes_of({0xE9, 0, 0xE5, 0x65}), 2, "é日"},
    {"utf-16 surrogate pair", kIsUnicode, bytes_of({0x3D, 0xD8, 0x00, 0xDE}), 2, "\U0001F600"},
    {"utf-16 nul kept", kIsUnicode, bytes_of({'a', 0, 0, 0}), 2, std::string("a\0", 2)},
    {"utf-16 lone high surrogate", kIsUnicode, bytes_of({0x3D, 0xD8, 'a', 0}), 2, std::nullopt},
    {"utf-16 lone low surrogate", kIsUnicode, bytes_of({'a', 0, 0x00, 0xDE}), 2, std::nullopt},
    {"utf-16 high surrogate last", kIsUnicode, bytes_of({0x3D, 0xD8}), 1, std::nullopt},
    {"bytes ascii", 0, bytes_of({'a', 'b'}), 2, "ab"},
    {"bytes utf-8", 0, bytes_of({0xC3, 0xA9}), 2, "é"},
    {"bytes code page", 0, bytes_of({'c', 'a', 'f', 0xE9}), 4, std::nullopt},
    {"bytes cut utf-8", 0, bytes_of({0xE6, 0x95}), 2, std::nullopt},
    {"bytes encoded surrogate", 0, bytes_of({0xED, 0xA0, 0x80}), 3, std::nullopt},
};

// Every refused case must fail as UndecodableText, with a message that names the field; every
// accepted case must land in the member that matches the flag.
TEST(ShellLink, DecodesEachTextFieldOrRefusesIt) {
    for (const std::uint32_t field :
         {kHasRelativePath, kHasWorkingDir, kHasArguments, kHasIconLocation}) {
        for (const TextCase& c : kTextCases) {
            SCOPED_TRACE(std::string(c.name) + " in " + LinkBuilder::field_name(field));
            LinkBuilder builder(c.flags);
            builder.raw_text(field, c.bytes, c.count).terminal();
            const auto link = parse_shell_link(builder.bytes());
            if (!c.text) {
                ASSERT_FALSE(link);
                EXPECT_EQ(link.error().kind(), ShellLinkErrorKind::UndecodableText);
                EXPECT_NE(link.error().text().find(LinkBuilder::field_name(field)),
                          std::string::npos)
                    << link.error().text();
                continue;
            }
            ASSERT_TRUE(link) << link.error().text();
            // A pointer to member picks the optional that belongs to the flag, so one comparison
            // covers all four fields.
            const std::optional<std::string> ShellLink::*member =
                field == kHasRelativePath ? &ShellLink::relative_path
                : field == kHasWorkingDir ? &ShellLink::working_dir
                : field == kHasArguments  ? &ShellLink::arguments
                                          : &ShellLink::icon_location;
            EXPECT_EQ((*link).*member, c.text);
        }
    }
}

// The description is handled unlike the other fields. Bytes that do not decode do not fail the
// link; the name holds U+FFFD in their place. The arguments written after it are still read, which
// shows the parser kept its position.
TEST(ShellLink, PassesOverADescriptionThatDoesNotDecode) {
    for (const TextCase& c : kTextCases) {
        SCOPED_TRACE(c.name);
        LinkBuilder builder(c.flags);
        builder.raw_text(kHasName, c.bytes, c.count).text(kHasArguments, "/x {G}").terminal();
        const auto link = parse_shell_link(builder.bytes());
        ASSERT_TRUE(link) << link.error().text();
        EXPECT_EQ(link->arguments, "/x {G}");
        ASSERT_TRUE(link->name);
        if (c.text) {
            EXPECT_EQ(link->name, c.text);
        } else {
            EXPECT_NE(link->name->find("\uFFFD"), std::string::npos);
        }
    }
}

// The cut lengths are 0, 1 and one short of the header. The message carries the length actually
// given.
TEST(ShellLink, RefusesBytesShorterThanTheHeader) {
    const auto bytes = LinkBuilder().terminal().bytes();
    for (std::size_t length : {std::size_t{0}, std::size_t{1}, kHeaderSize - 1}) {
        const auto link = parse_shell_link(std::span(bytes).first(length));
        ASSERT_FALSE(link);
        EXPECT_EQ(link.error().kind(), ShellLinkErrorKind::TooShort);
        EXPECT_EQ(link.error().text(), "the shell link is shorter than its 76-byte header (" +
                                           std::to_string(length) + " bytes)");
    }
}

// With no terminal block the bytes are the header alone, and this is accepted: there is no id list
// and no extra data.
TEST(ShellLink, AcceptsTheBareHeader) {
    const auto bytes = LinkBuilder().bytes();
    const auto link = parse_shell_link(bytes);
    ASSERT_TRUE(link) << link.error().text();
    EXPECT_FALSE(link->id_list);
    EXPECT_TRUE(link->extra_data.empty());
}

// Cut the full link inside each structure: the error names the structure and where it begins.
TEST(ShellLink, RefusesALinkThatEndsInsideAStructure) {
    // Each structure is cut in both the Unicode and the byte layout, since the string fields have
    // different lengths in the two.
    for (const std::uint32_t flags : {kIsUnicode, 0u}) {
        const LinkBuilder builder = full_link(flags);
        const auto bytes = builder.bytes();
        for (const auto& span : builder.spans()) {
            if (span.name == "header")
                continue;
            // The terminal block is reported under the same name as any other extra-data block.
            const bool is_block = span.name == "extra-data block" || span.name == "terminal block";
            const std::string expected = "the shell link ends inside its " +
                                         (is_block ? "extra-data block" : span.name) +
                                         ", which begins at byte " + std::to_string(span.begin);
            // A file may stop where a block would begin; an announced structure must be there.
            std::vector<std::size_t> cuts = {span.begin + 1, span.end - 1};
            // A structure announced by a header flag must be present, so a cut exactly at its
            // first byte also fails; blocks are not announced, so that cut is tested as a success
            // below.
            if (!is_block)
                cuts.push_back(span.begin);
            for (const std::size_t cut : cuts) {
                SCOPED_TRACE(span.name + " cut at " + std::to_string(cut));
                const auto link = parse_shell_link(std::span(bytes).first(cut));
                ASSERT_FALSE(link);
                EXPECT_EQ(link.error().kind(), ShellLinkErrorKind::Truncated);
                EXPECT_EQ(link.error().text(), expected);
            }
        }
    }
}

// Cutting exactly where each block begins parses, and the string fields before that point are
// intact.
TEST(ShellLink, AcceptsALinkThatStopsWhereABlockWouldBegin) {
    const LinkBuilder builder = full_link(kIsUnicode);
    const auto bytes = builder.bytes();
    for (const auto& span : builder.spans()) {
        if (span.name != "extra-data block" && span.name != "terminal block")
            continue;
        const auto link = parse_shell_link(std::span(bytes).first(span.begin));
        ASSERT_TRUE(link) << link.error().text();
        EXPECT_EQ(link->arguments, "/x {6C2B-Grüße}");
    }
}

TEST(ShellLink, IgnoresWhatFollowsTheTerminalBlock) {
    // Each of the values 0, 1 and 3 given to terminal() ends the block list. The trailer that
    // follows is neither read into extra_data nor refused.
    for (const std::uint32_t terminal : {0u, 1u, 3u}) {
        LinkBuilder builder;
        builder.text(kHasArguments, "/x {G}")
            .terminal(terminal)
            .raw("trailer", bytes_of({0xFF, 0xFF, 0xFF, 0xFF, 0x01}));
        const auto link = parse_shell_link(builder.bytes());
        ASSERT_TRUE(link) << link.error().text();
        EXPECT_EQ(link->arguments, "/x {G}");
        EXPECT_TRUE(link->extra_data.empty());
    }
}

// known means the parser accepts a block with this signature at exactly this size.
struct BlockCase {
    std::uint32_t signature;
    std::uint32_t size;
    bool known;
};

// Some signatures are listed with two accepted sizes (0xA0000008, 0xA0000009, 0xA000000C). The
// others appear with one accepted size and a nearby refused one. Signatures 0xA000000A,
// 0xA000000D, 0xA000000E and 0 are refused, and so are sizes 4 and 7, which are below the 8-byte
// block header.
const BlockCase kBlockCases[] = {
    {0xA0000001, 0x314, true}, {0xA0000001, 0x315, false}, {0xA0000002, 0xCC, true},
    {0xA0000002, 0xC8, false}, {0xA0000003, 0x60, true},   {0xA0000003, 0x58, false},
    {0xA0000004, 0x0C, true},  {0xA0000004, 0x10, false},  {0xA0000005, 0x10, true},
    {0xA0000005, 0x0C, false}, {0xA0000006, 0x314, true},  {0xA0000006, 0x310, false},
    {0xA0000007, 0x314, true}, {0xA0000007, 0x318, false}, {0xA0000008, 0x88, true},
    {0xA0000008, 0x200, true}, {0xA0000008, 0x84, false},  {0xA0000009, 0x0C, true},
    {0xA0000009, 0x400, true}, {0xA0000009, 0x08, false},  {0xA000000B, 0x1C, true},
    {0xA000000B, 0x20, false}, {0xA000000C, 0x0A, true},   {0xA000000C, 0x30, true},
    {0xA000000C, 0x09, false}, {0xA000000A, 0x10, false},  {0xA000000D, 0x10, false},
    {0xA000000E, 0x1C, false}, {0x00000000, 0x08, false},  {0xA0000003, 0x04, false},
    {0xA0000003, 0x07, false},
};

TEST(ShellLink, KnowsTheExtraDataBlocksOfTheFormat) {
    for (const BlockCase& c : kBlockCases) {
        SCOPED_TRACE(std::to_string(c.signature) + " size " + std::to_string(c.size));
        LinkBuilder builder;
        // A known 0xA0000005 block comes first, so the tested block does not start right after the
        // strings. The offset is taken before the tested block is added, because the error must
        // name the byte where that block begins.
        builder.text(kHasArguments, "/x {G}").block(0xA0000005, 0x10);
        const std::size_t offset = builder.bytes().size();
        builder.block(c.signature, c.size).terminal();
        const auto link = parse_shell_link(builder.bytes());
        if (c.known) {
            ASSERT_TRUE(link) << link.error().text();
            ASSERT_EQ(link->extra_data.size(), 2u);
            EXPECT_EQ(link->extra_data[1].signature, c.signature);
            // As above, the data leaves out the 8 header bytes of the block.
            EXPECT_EQ(link->extra_data[1].data.size(), c.size - 8);
            continue;
        }
        ASSERT_FALSE(link);
        EXPECT_EQ(link.error().kind(), ShellLinkErrorKind::UnknownExtraBlock);
        EXPECT_NE(link.error().text().find("at byte " + std::to_string(offset)), std::string::npos)
            << link.error().text();
    }
}

TEST(ShellLink, NamesTheUnknownBlock) {
    LinkBuilder builder;
    // With nothing else after the header, the block starts at byte 76, and its size of 0x1C is
    // reported as 28 in decimal.
    builder.block(0xA000000E, 0x1C).terminal();
    const auto link = parse_shell_link(builder.bytes());
    ASSERT_FALSE(link);
    EXPECT_EQ(link.error().text(),
              "the extra-data block at byte 76, with signature 0xA000000E and size 28, matches no "
              "block of the shell-link format");
}

// The link info is four zero bytes, so its own size field says 0 even though 4 bytes were read.
// The parser still steps over those 4 bytes and reads the arguments after them.
TEST(ShellLink, StepsOverALinkInfoThatUndercountsItsOwnSizeField) {
    LinkBuilder builder;
    builder.with_flags(kHasLinkInfo)
        .raw("LinkInfo", bytes_of({0, 0, 0, 0}))
        .text(kHasArguments, "/x {G}")
        .terminal();
    const auto link = parse_shell_link(builder.bytes());
    ASSERT_TRUE(link) << link.error().text();
    EXPECT_EQ(link->link_info->size(), 4u);
    EXPECT_EQ(link->arguments, "/x {G}");
}

}  // namespace
}  // namespace velqa::shelllink
