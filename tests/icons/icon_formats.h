// Readers for the icon file formats, just deep enough to check the committed icon files: a PNG's
// header and its pixels (8-bit RGBA, not interlaced), an ICO file's directory, an ICNS file's
// element list. Every read is bounds-checked; bytes a reader cannot take give an error text.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "base/expected.h"

namespace velqa::icons::testing {

using Bytes = std::vector<std::uint8_t>;

// The whole file, or an error text naming it.
Expected<Bytes, std::string> read_file(const std::string& path);

struct PngHeader {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint8_t bit_depth = 0;
    std::uint8_t colour_type = 0;  // 6: red, green, blue, alpha
    std::uint8_t interlace = 0;
};

Expected<PngHeader, std::string> read_png_header(std::span<const std::uint8_t> file);

// The pixels of an 8-bit RGBA PNG, rows from top to bottom, filters undone.
Expected<Bytes, std::string> decode_rgba_png(std::span<const std::uint8_t> file);

enum class IcoImageFormat { Png, Bitmap };

struct ImageShape {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t bits_per_pixel = 0;

    bool operator==(const ImageShape&) const = default;
};

// One image of an ICO file, as its directory entry states it (a 0 there read as 256) and as its
// own data's header does (a PNG's IHDR, or a bitmap header whose height covers the image and its
// mask, halved here).
struct IcoImage {
    ImageShape in_directory;
    ImageShape in_data;
    IcoImageFormat format = IcoImageFormat::Bitmap;
    std::span<const std::uint8_t> data;  // the image's bytes, inside the file that was read
};

Expected<std::vector<IcoImage>, std::string> read_ico_directory(std::span<const std::uint8_t> file);

// The four-letter types of an ICNS file's elements, in file order.
Expected<std::vector<std::string>, std::string> read_icns_types(std::span<const std::uint8_t> file);

}  // namespace velqa::icons::testing
