// The committed icon files hold what packaging and the window expect: the right sizes and image
// sets, 32-bit pixels, and one 32x32 picture shared by the PNG, the raw window icon and the byte
// list the program embeds.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include "icon_formats.h"

namespace velqa::icons::testing {
namespace {

constexpr unsigned char kEmbeddedWindowIcon[] = {
#include "main/default_window_icon_data.inc"
};

constexpr std::size_t kWindowIconBytes = 32 * 32 * 4;
static_assert(sizeof(kEmbeddedWindowIcon) == kWindowIconBytes);

Bytes icon_file(const std::string& name) {
    auto bytes = read_file(std::string{VELQA_SOURCE_DIR} + "/icons/" + name);
    EXPECT_TRUE(bytes) << bytes.error();
    return bytes ? *bytes : Bytes{};
}

TEST(IconFiles, PackagingPngsAreRgbaSquaresOfTheirNamedSize) {
    const struct {
        const char* name;
        std::uint32_t size;
    } cases[] = {{"32x32.png", 32}, {"128x128.png", 128}, {"128x128@2x.png", 256}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes file = icon_file(c.name);
        auto header = read_png_header(file);
        ASSERT_TRUE(header) << header.error();
        EXPECT_EQ(header->width, c.size);
        EXPECT_EQ(header->height, c.size);
        EXPECT_EQ(header->bit_depth, 8);
        EXPECT_EQ(header->colour_type, 6);
    }
}

TEST(IconFiles, IcoHoldsSixImagesOf32BitsPerPixel) {
    const Bytes file = icon_file("icon.ico");
    auto images = read_ico_directory(file);
    ASSERT_TRUE(images) << images.error();
    const std::array<std::uint32_t, 6> sizes{16, 24, 32, 48, 64, 256};
    ASSERT_EQ(images->size(), sizes.size());
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        SCOPED_TRACE(sizes[i]);
        const IcoImage& image = (*images)[i];
        const ImageShape expected{sizes[i], sizes[i], 32};
        EXPECT_EQ(image.in_directory, expected);
        EXPECT_EQ(image.in_data, expected);
        // Windows Vista and later read the large image as PNG; the small ones stay bitmaps for
        // every reader.
        EXPECT_EQ(image.format, sizes[i] == 256 ? IcoImageFormat::Png : IcoImageFormat::Bitmap);
    }
}

TEST(IconFiles, IcnsHoldsEachSizeWithItsMask) {
    const Bytes file = icon_file("icon.icns");
    auto types = read_icns_types(file);
    ASSERT_TRUE(types) << types.error();
    const std::vector<std::string> expected{"is32", "s8mk", "il32", "l8mk", "ih32",
                                            "h8mk", "it32", "t8mk", "ic08", "ic09"};
    EXPECT_EQ(*types, expected);
}

TEST(IconFiles, RawWindowIconIsThe32PxPngsPixels) {
    const Bytes raw = icon_file("32x32.rgba");
    ASSERT_EQ(raw.size(), kWindowIconBytes);
    auto pixels = decode_rgba_png(icon_file("32x32.png"));
    ASSERT_TRUE(pixels) << pixels.error();
    EXPECT_TRUE(*pixels == raw);
}

TEST(IconFiles, EmbeddedByteListIsTheRawWindowIcon) {
    const Bytes raw = icon_file("32x32.rgba");
    EXPECT_TRUE(std::equal(raw.begin(), raw.end(), std::begin(kEmbeddedWindowIcon),
                           std::end(kEmbeddedWindowIcon)));
}

// Straight alpha: a pixel that is mostly covered keeps the drawing's one colour, amber #f59e0b,
// where premultiplied data would darken it towards black. Faint edge pixels carry too little
// alpha for their colour to be exact.
TEST(IconFiles, WindowIconIsAmberWithStraightAlpha) {
    constexpr std::array<int, 3> kAmber{0xf5, 0x9e, 0x0b};
    constexpr int kMostlyCovered = 64;
    std::size_t opaque = 0;
    for (std::size_t at = 0; at < kWindowIconBytes; at += 4) {
        const unsigned char* pixel = &kEmbeddedWindowIcon[at];
        if (pixel[3] == 255) {
            ++opaque;
        }
        if (pixel[3] >= kMostlyCovered) {
            for (std::size_t channel = 0; channel < 3; ++channel) {
                EXPECT_LE(std::abs(pixel[channel] - kAmber[channel]), 2) << "pixel " << at / 4;
            }
        }
    }
    EXPECT_GT(opaque, kWindowIconBytes / 4 / 3);  // the disc is no faint smudge
    EXPECT_EQ(kEmbeddedWindowIcon[3], 0);         // nor is the square's corner filled
}

// The readers must not pass a damaged file, or the checks above would prove nothing.
TEST(IconFormats, DamagedFilesGiveErrors) {
    const Bytes png = icon_file("32x32.png");
    const Bytes ico = icon_file("icon.ico");
    const Bytes icns = icon_file("icon.icns");
    ASSERT_FALSE(png.empty() || ico.empty() || icns.empty());

    const auto cut = [](Bytes bytes, std::size_t size) {
        bytes.resize(size);
        return bytes;
    };
    const auto poke = [](Bytes bytes, std::size_t at, std::uint8_t value) {
        bytes.at(at) = value;
        return bytes;
    };
    Bytes ico_far_image = ico;
    ico_far_image.at(6 + 12 + 3) = 0x7f;  // the first image's offset, past the file

    EXPECT_FALSE(read_png_header(poke(png, 1, 'X')));
    EXPECT_FALSE(read_png_header(cut(png, png.size() - 12)));  // no IEND
    EXPECT_FALSE(decode_rgba_png(cut(png, 40)));
    EXPECT_FALSE(decode_rgba_png(poke(png, 8 + 8 + 9, 2)));  // colour type RGB
    EXPECT_FALSE(read_ico_directory(poke(ico, 2, 2)));       // type cursor
    EXPECT_FALSE(read_ico_directory(cut(ico, 6 + 16 * 3)));
    EXPECT_FALSE(read_ico_directory(ico_far_image));
    EXPECT_FALSE(read_icns_types(poke(icns, 0, 'X')));
    EXPECT_FALSE(read_icns_types(cut(icns, icns.size() - 1)));
    EXPECT_FALSE(read_file("/nonexistent/icon.png"));
}

}  // namespace
}  // namespace velqa::icons::testing
