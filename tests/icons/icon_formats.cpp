/*
 * Parses PNG, ICO and ICNS bytes just far enough to check icon files, and returns an error text
 * when a bounds or format check fails. read_png_chunks walks a PNG's chunks once, keeping the IHDR
 * fields and joining the IDAT data. read_png_header returns those fields, while decode_rgba_png
 * inflates the data with zlib and undoes each row's filter. read_ico_directory checks the header
 * and each entry, then passes each image's bytes to ico_image_of, which reads them as an embedded
 * PNG or a bitmap. read_icns_types only walks element headers, and chunk and element lengths are
 * compared against the bytes left so a large length cannot wrap a sum.
 */
#include "icon_formats.h"

#include <zlib.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string_view>

namespace velqa::icons::testing {
namespace {

constexpr std::string_view kPngSignature{"\x89PNG\r\n\x1a\n", 8};

// Reads four bytes, most significant first, as PNG and ICNS store lengths; 00 00 00 0D gives 13.
std::uint32_t big_endian_32(std::span<const std::uint8_t> at) {
    return std::uint32_t{at[0]} << 24 | std::uint32_t{at[1]} << 16 | std::uint32_t{at[2]} << 8 |
           at[3];
}

// Loops from the last byte down so the first byte ends up lowest; bytes 28 00 00 00 with width 4
// give 40.
std::uint32_t little_endian(std::span<const std::uint8_t> at, std::size_t width) {
    std::uint32_t value = 0;
    for (std::size_t i = width; i-- > 0;) {
        value = value << 8 | at[i];
    }
    return value;
}

std::string text_of(std::span<const std::uint8_t> bytes) {
    return {bytes.begin(), bytes.end()};
}

struct PngChunks {
    PngHeader header;
    Bytes compressed;  // every IDAT chunk's data, joined
};

Expected<PngChunks, std::string> read_png_chunks(std::span<const std::uint8_t> file) {
    // The size check comes first, so first(8) cannot read past a short file.
    if (file.size() < kPngSignature.size() || text_of(file.first(8)) != kPngSignature) {
        return unexpected(std::string{"no PNG signature"});
    }
    PngChunks chunks;
    bool have_header = false;
    for (std::size_t at = 8;;) {
        // Each chunk needs 12 bytes around its data: length, type and CRC. A file that ends before
        // IEND fails here, and the CRC is skipped, not verified.
        if (file.size() - at < 12) {
            return unexpected(std::string{"PNG ends inside a chunk, before IEND"});
        }
        const std::uint32_t length = big_endian_32(file.subspan(at));
        const std::string type = text_of(file.subspan(at + 4, 4));
        // Comparing against the bytes left minus 12 keeps a length near 2^32 from wrapping; with
        // 20 bytes left after at, a length of up to 8 is accepted.
        if (file.size() - at - 12 < length) {
            return unexpected("PNG chunk " + type + " runs past the end of the file");
        }
        const auto data = file.subspan(at + 8, length);
        if (type == "IHDR") {
            // IHDR must sit right after the signature and hold exactly 13 bytes; of these, bytes
            // 10 and 11 (compression and filter method) are not kept.
            if (at != 8 || length != 13) {
                return unexpected(std::string{"PNG IHDR is not the first chunk of 13 bytes"});
            }
            chunks.header = {big_endian_32(data), big_endian_32(data.subspan(4)), data[8], data[9],
                             data[12]};
            have_header = true;
        } else if (type == "IDAT") {
            chunks.compressed.insert(chunks.compressed.end(), data.begin(), data.end());
        } else if (type == "IEND") {
            // Chunks after IEND are ignored.
            break;
        }
        at += 12 + std::size_t{length};
    }
    if (!have_header) {
        return unexpected(std::string{"PNG has no IHDR"});
    }
    return chunks;
}

// Samples per pixel for each PNG colour type; an unknown type gives 0, so any bits per pixel
// computed from it come out as 0.
std::uint32_t samples_per_pixel(std::uint8_t colour_type) {
    switch (colour_type) {
        case 0:
            return 1;  // grey
        case 2:
            return 3;  // RGB
        case 3:
            return 1;  // palette index
        case 4:
            return 2;  // grey, alpha
        case 6:
            return 4;  // RGBA
        default:
            return 0;
    }
}

// Picks whichever of left, up and up-left lies closest to left + up - up_left, with ties going to
// left, then up. For left 10, up 20, up_left 15, the estimate is 15 and the distances are 5, 5 and
// 0, so up_left wins.
std::uint8_t paeth(int left, int up, int up_left) {
    const int estimate = left + up - up_left;
    const int to_left = std::abs(estimate - left);
    const int to_up = std::abs(estimate - up);
    const int to_up_left = std::abs(estimate - up_left);
    if (to_left <= to_up && to_left <= to_up_left) {
        return static_cast<std::uint8_t>(left);
    }
    return static_cast<std::uint8_t>(to_up <= to_up_left ? up : up_left);
}

// An ICO image as its data states it: a whole PNG file, or a bitmap info header and pixels.
Expected<IcoImage, std::string> ico_image_of(std::span<const std::uint8_t> data) {
    constexpr std::size_t kBitmapHeaderSize = 40;
    IcoImage image;
    // Data that starts with the PNG signature is read as a PNG; its bits per pixel are samples
    // times depth, so 8-bit RGBA gives 32.
    if (data.size() >= kPngSignature.size() && text_of(data.first(8)) == kPngSignature) {
        auto chunks = read_png_chunks(data);
        if (!chunks) {
            return unexpected(chunks.error());
        }
        const PngHeader& header = chunks->header;
        image.format = IcoImageFormat::Png;
        image.in_data = {header.width, header.height,
                         samples_per_pixel(header.colour_type) * header.bit_depth};
        return image;
    }
    // A bitmap must begin with its header's own size field, 40.
    if (data.size() < kBitmapHeaderSize || little_endian(data, 4) != kBitmapHeaderSize) {
        return unexpected(std::string{"neither a PNG nor a bitmap info header"});
    }
    image.format = IcoImageFormat::Bitmap;
    // The stored height covers the image and its mask stacked together, so it is halved (64
    // becomes 32); bits per pixel sit at offset 14.
    image.in_data = {little_endian(data.subspan(4), 4), little_endian(data.subspan(8), 4) / 2,
                     little_endian(data.subspan(14), 2)};
    return image;
}

}  // namespace

Expected<Bytes, std::string> read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return unexpected("cannot open " + path);
    }
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Expected<PngHeader, std::string> read_png_header(std::span<const std::uint8_t> file) {
    auto chunks = read_png_chunks(file);
    if (!chunks) {
        return unexpected(chunks.error());
    }
    return chunks->header;
}

Expected<Bytes, std::string> decode_rgba_png(std::span<const std::uint8_t> file) {
    auto chunks = read_png_chunks(file);
    if (!chunks) {
        return unexpected(chunks.error());
    }
    const PngHeader& header = chunks->header;
    if (header.bit_depth != 8 || header.colour_type != 6 || header.interlace != 0) {
        return unexpected(std::string{"PNG is not 8-bit RGBA without interlacing"});
    }
    constexpr std::size_t kPixelSize = 4;
    const std::size_t stride = std::size_t{header.width} * kPixelSize;
    // Each row inflates to one filter byte plus stride pixel bytes; 32 pixels wide gives a stride
    // of 128, so 32 rows need 32 × 129 = 4128 bytes.
    Bytes filtered((stride + 1) * header.height);
    uLongf filtered_size = filtered.size();
    // Data that inflates to more than the buffer makes uncompress fail, and data that inflates to
    // less leaves filtered_size short; both cases give the error.
    if (uncompress(filtered.data(), &filtered_size, chunks->compressed.data(),
                   chunks->compressed.size()) != Z_OK ||
        filtered_size != filtered.size()) {
        return unexpected(std::string{"PNG image data does not inflate to its rows"});
    }

    Bytes pixels(stride * header.height);
    for (std::size_t y = 0; y < header.height; ++y) {
        const std::uint8_t filter = filtered[y * (stride + 1)];
        const std::uint8_t* in = &filtered[y * (stride + 1) + 1];
        std::uint8_t* row = &pixels[y * stride];
        // The row above has already been decoded in pixels, since filters predict from decoded
        // values; the first row has none, so up and up_left read as 0.
        const std::uint8_t* above = y > 0 ? row - stride : nullptr;
        for (std::size_t i = 0; i < stride; ++i) {
            // Left is the same channel one pixel back, four bytes earlier, and 0 for the first
            // pixel.
            const int left = i >= kPixelSize ? row[i - kPixelSize] : 0;
            const int up = above ? above[i] : 0;
            const int up_left = above && i >= kPixelSize ? above[i - kPixelSize] : 0;
            int predicted = 0;
            switch (filter) {
                case 0:
                    break;
                case 1:
                    predicted = left;
                    break;
                case 2:
                    predicted = up;
                    break;
                case 3:
                    // The average is rounded down: left 5 and up 8 predict 6.
                    predicted = (left + up) / 2;
                    break;
                case 4:
                    predicted = paeth(left, up, up_left);
                    break;
                default:
                    return unexpected("PNG row " + std::to_string(y) + " has filter type " +
                                      std::to_string(filter));
            }
            // The cast wraps the sum modulo 256: an input of 250 plus a prediction of 10 gives 4.
            row[i] = static_cast<std::uint8_t>(in[i] + predicted);
        }
    }
    return pixels;
}

Expected<std::vector<IcoImage>, std::string> read_ico_directory(
    std::span<const std::uint8_t> file) {
    constexpr std::size_t kHeaderSize = 6;
    constexpr std::size_t kEntrySize = 16;
    if (file.size() < kHeaderSize || little_endian(file, 2) != 0 ||
        little_endian(file.subspan(2), 2) != 1) {
        return unexpected(std::string{"no ICO header (reserved 0, type 1)"});
    }
    const std::size_t count = little_endian(file.subspan(4), 2);
    // count is at most 65535, so this sum cannot overflow; six entries need 6 + 96 = 102 bytes.
    if (file.size() < kHeaderSize + count * kEntrySize) {
        return unexpected(std::string{"ICO directory runs past the end of the file"});
    }
    std::vector<IcoImage> images;
    for (std::size_t i = 0; i < count; ++i) {
        const auto entry = file.subspan(kHeaderSize + i * kEntrySize, kEntrySize);
        const std::size_t size = little_endian(entry.subspan(8), 4);
        const std::size_t offset = little_endian(entry.subspan(12), 4);
        // offset is checked first so the subtraction cannot wrap; an image may end exactly at the
        // end of the file.
        if (offset > file.size() || file.size() - offset < size) {
            return unexpected("ICO image " + std::to_string(i) + " lies outside the file");
        }
        const auto data = file.subspan(offset, size);
        auto image = ico_image_of(data);
        if (!image) {
            return unexpected("ICO image " + std::to_string(i) + ": " + image.error());
        }
        // data points into the caller's bytes, so each image stays usable only while those bytes
        // live.
        image->data = data;
        // Width and height take one byte each, with 0 meaning 256; bits per pixel sit at entry
        // offset 6.
        image->in_directory = {entry[0] == 0 ? 256u : entry[0], entry[1] == 0 ? 256u : entry[1],
                               little_endian(entry.subspan(6), 2)};
        images.push_back(*image);
    }
    return images;
}

Expected<std::vector<std::string>, std::string> read_icns_types(
    std::span<const std::uint8_t> file) {
    // The stated length must equal the whole file's size, so both trailing bytes and a cut file
    // fail.
    if (file.size() < 8 || text_of(file.first(4)) != "icns" ||
        big_endian_32(file.subspan(4)) != file.size()) {
        return unexpected(std::string{"no ICNS header stating the file's length"});
    }
    std::vector<std::string> types;
    for (std::size_t at = 8; at < file.size();) {
        if (file.size() - at < 8) {
            return unexpected(std::string{"ICNS ends inside an element header"});
        }
        const std::uint32_t length = big_endian_32(file.subspan(at + 4));
        // A length below 8 would not cover the element's own header and could stall the walk; a
        // length running past the end of the file is rejected too.
        if (length < 8 || file.size() - at < length) {
            return unexpected("ICNS element " + std::to_string(types.size()) + " has a bad length");
        }
        types.push_back(text_of(file.subspan(at, 4)));
        at += length;
    }
    return types;
}

}  // namespace velqa::icons::testing
