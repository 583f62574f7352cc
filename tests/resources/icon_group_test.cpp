// The program icon is one icon group, number 32512, whose six images are those of icons/icon.ico
// byte for byte: 16, 24, 32, 48, 64 and 256 pixels square, 32 bits per pixel.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "icons/icon_formats.h"
#include "program_file.h"

namespace velqa::resources::testing {
namespace {

using icons::testing::ImageShape;

constexpr std::uint16_t kIconGroup = 32512;

// An icon group resource: a directory like an ICO file's, whose entries name RT_ICON resources
// by number instead of giving file offsets.
#pragma pack(push, 2)
struct GroupHeader {
    WORD reserved;
    WORD type;  // 1: icons
    WORD count;
};
struct GroupEntry {
    BYTE width;  // 0 stands for 256
    BYTE height;
    BYTE colour_count;
    BYTE reserved;
    WORD planes;
    WORD bit_count;
    // Size in bytes of the RT_ICON resource this entry names, compared below with SizeofResource's
    // answer.
    DWORD bytes;
    // Resource number of the matching RT_ICON image, in place of an ICO file's offset.
    WORD id;
};
#pragma pack(pop)
// pack(2) keeps the on-disk layout: three WORDs make 6 bytes, and 4 BYTEs + 2 WORDs + DWORD + WORD
// make 14, where natural alignment would pad GroupEntry to 16.
static_assert(sizeof(GroupHeader) == 6 && sizeof(GroupEntry) == 14);

TEST(IconGroup, TheProgramHasOneIconGroupNumbered32512) {
    const ProgramFile program;
    ASSERT_TRUE(program.loaded()) << "LoadLibraryExW failed with " << program.load_error();
    // Only numbers of group icon resources are listed, and there must be exactly one of them.
    EXPECT_EQ(program.resource_numbers(ResourceType::GroupIcon),
              std::vector<std::uint16_t>{kIconGroup});
}

TEST(IconGroup, HoldsTheSixImagesOfIconIco) {
    auto file = icons::testing::read_file(VELQA_SOURCE_DIR "/icons/icon.ico");
    ASSERT_TRUE(file) << file.error();
    auto images = icons::testing::read_ico_directory(*file);
    ASSERT_TRUE(images) << images.error();

    const ProgramFile program;
    ASSERT_TRUE(program.loaded()) << "LoadLibraryExW failed with " << program.load_error();
    const auto group = program.resource(ResourceType::GroupIcon, kIconGroup);
    // A failed lookup gives an empty span, so this check catches a missing group before the header
    // is copied.
    ASSERT_GE(group.size(), sizeof(GroupHeader)) << "no icon group " << kIconGroup;
    GroupHeader header{};
    // Copies rather than casts, since the resource bytes make no alignment promise for the struct.
    std::memcpy(&header, group.data(), sizeof header);
    EXPECT_EQ(header.reserved, 0);
    EXPECT_EQ(header.type, 1);
    const std::array<std::uint32_t, 6> sizes{16, 24, 32, 48, 64, 256};
    ASSERT_EQ(header.count, sizes.size());
    ASSERT_EQ(images->size(), sizes.size());
    // The header and exactly count entries with nothing after: 6 + 6 * 14 = 90 bytes.
    ASSERT_EQ(group.size(), sizeof header + header.count * sizeof(GroupEntry));

    for (std::size_t i = 0; i < sizes.size(); ++i) {
        SCOPED_TRACE(sizes[i]);
        GroupEntry entry{};
        std::memcpy(&entry, group.data() + sizeof header + i * sizeof entry, sizeof entry);
        // A width or height byte of 0 means 256, so the largest image reads as 256 by 256.
        const ImageShape shape{entry.width == 0 ? 256u : entry.width,
                               entry.height == 0 ? 256u : entry.height, entry.bit_count};
        EXPECT_EQ(shape, (ImageShape{sizes[i], sizes[i], 32}));
        EXPECT_EQ(shape, (*images)[i].in_directory);
        const auto icon = program.resource(ResourceType::Icon, entry.id);
        EXPECT_EQ(entry.bytes, icon.size());
        // Each RT_ICON resource must equal the ICO file's image data byte for byte, in the
        // directory's order.
        EXPECT_TRUE(std::ranges::equal(icon, (*images)[i].data)) << "image bytes differ";
    }
}

}  // namespace
}  // namespace velqa::resources::testing
