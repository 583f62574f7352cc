/*
 * Builds a ZIP archive in memory. For each entry it writes a local header followed by the entry's
 * data, and appends the matching central directory record to a separate buffer. That buffer is
 * then placed after all the data and closed by the end records. Every number is written
 * little-endian through put16, put32 and put64. With Zip64Fields::Yes, the central records hold
 * 0xFFFFFFFF placeholders plus a ZIP64 extra field. A ZIP64 end record and its locator then come
 * before the classic end record.
 */
#include "zip_writer.h"

#include <zlib.h>
#include <zstd.h>

#include <stdexcept>

namespace velqa::zip::testing {

namespace {

// Only the low 16 bits are written, low byte first, so 0x12345 becomes the bytes 45 23.
void put16(std::string& out, std::uint32_t value) {
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>((value >> 8) & 0xFF));
}
void put32(std::string& out, std::uint32_t value) {
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}
void put64(std::string& out, std::uint64_t value) {
    put32(out, static_cast<std::uint32_t>(value));
    put32(out, static_cast<std::uint32_t>(value >> 32));
}

// Splits data into `frames` pieces of ceil(size / frames) bytes and compresses each as its own
// zstd frame at level 3, concatenated. For example, 10 bytes in 4 frames gives pieces of 3, 3, 3
// and 1.
std::string zstd_frames(const std::string& data, int frames) {
    std::string out;
    const std::size_t piece = (data.size() + frames - 1) / frames;
    // For empty data, piece is 0 and `out.empty()` still forces one pass, so an empty entry gets
    // one valid frame. The break below then ends the loop.
    for (std::size_t begin = 0; begin < data.size() || out.empty(); begin += piece) {
        const std::string chunk = data.substr(begin, piece);
        std::string frame(ZSTD_compressBound(chunk.size()), '\0');
        const std::size_t size =
            ZSTD_compress(frame.data(), frame.size(), chunk.data(), chunk.size(), 3);
        if (ZSTD_isError(size))
            throw std::runtime_error(ZSTD_getErrorName(size));
        out.append(frame.data(), size);
        if (piece == 0)
            break;
    }
    return out;
}

}  // namespace

std::string write_zip(const std::vector<WriterEntry>& entries, Zip64Fields zip64) {
    std::string out;
    std::string central;
    for (const WriterEntry& entry : entries) {
        // raw_data takes precedence. Method 93 is compressed, and any other method, 99 included,
        // stores the data unchanged.
        const std::string compressed = entry.raw_data ? *entry.raw_data
                                       : entry.method == 93
                                           ? zstd_frames(entry.data, entry.zstd_frames)
                                           : entry.data;
        // The CRC always covers the uncompressed data, even when raw_data replaces the compressed
        // bytes.
        const auto crc =
            static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(entry.data.data()),
                                             static_cast<uInt>(entry.data.size())));
        // This local header's offset, which the central record points to.
        const std::uint64_t offset = out.size();
        const bool wide = zip64 == Zip64Fields::Yes;
        std::string aes;
        if (entry.aes_extra) {
            // Header ID 0x9901 with a 7-byte payload: a version, the two letters "AE", the key
            // strength and the inner method.
            put16(aes, 0x9901);
            put16(aes, 7);
            put16(aes, 2);  // AE-2
            aes += "AE";
            aes.push_back(3);  // 256-bit key
            put16(aes, 0);     // the method inside: stored
        }

        put32(out, 0x04034b50);
        // Version needed is 45 for ZIP64, otherwise 20. Flag 0x0800 marks the name as UTF-8.
        put16(out, wide ? 45 : 20);
        put16(out, 0x0800);
        put16(out, entry.method);
        put32(out, 0);  // time and date
        put32(out, crc);
        // The local header keeps real 32-bit sizes even in ZIP64 mode; only the central directory
        // gets ZIP64 fields.
        put32(out, static_cast<std::uint32_t>(compressed.size()));
        put32(out, static_cast<std::uint32_t>(entry.data.size()));
        put16(out, static_cast<std::uint32_t>(entry.name.size()));
        put16(out, static_cast<std::uint32_t>(aes.size()));
        out += entry.name;
        out += aes;
        out += compressed;

        put32(central, 0x02014b50);
        // Version made by: host 3 in the high byte, spec version 45 in the low byte.
        put16(central, 0x0300 | 45);
        put16(central, wide ? 45 : 20);
        put16(central, 0x0800);
        put16(central, entry.method);
        put32(central, 0);
        put32(central, crc);
        put32(central, wide ? 0xFFFFFFFF : static_cast<std::uint32_t>(compressed.size()));
        put32(central, wide ? 0xFFFFFFFF : static_cast<std::uint32_t>(entry.data.size()));
        put16(central, static_cast<std::uint32_t>(entry.name.size()));
        // The ZIP64 extra is 4 header bytes plus 24 data bytes, followed by the 11-byte AES extra
        // when present.
        put16(central, static_cast<std::uint32_t>((wide ? 4 + 24 : 0) + aes.size()));
        put16(central, 0);  // comment
        put16(central, 0);  // disk
        put16(central, 0);  // internal attributes
        put32(central, 0);  // external attributes
        put32(central, wide ? 0xFFFFFFFF : static_cast<std::uint32_t>(offset));
        central += entry.name;
        if (wide) {
            put16(central, 0x0001);
            put16(central, 24);
            // Order of the ZIP64 values: uncompressed size, compressed size, local header offset,
            // one for each placeholder above.
            put64(central, entry.data.size());
            put64(central, compressed.size());
            put64(central, offset);
        }
        central += aes;
    }

    const std::uint64_t central_offset = out.size();
    out += central;
    const bool wide = zip64 == Zip64Fields::Yes;
    if (wide) {
        const std::uint64_t record_offset = out.size();
        put32(out, 0x06064b50);
        // Size of the ZIP64 end record, not counting its signature and this field: 56 - 12 = 44.
        put64(out, 44);
        put16(out, 45);
        put16(out, 45);
        put32(out, 0);
        put32(out, 0);
        put64(out, entries.size());
        put64(out, entries.size());
        put64(out, central.size());
        put64(out, central_offset);
        // Locator: disk 0, the offset of the ZIP64 end record, then a total of 1 disk.
        put32(out, 0x07064b50);
        put32(out, 0);
        put64(out, record_offset);
        put32(out, 1);
    }
    put32(out, 0x06054b50);
    put16(out, 0);
    put16(out, 0);
    // With ZIP64, these all-ones values tell readers to take counts, size and offset from the
    // ZIP64 record.
    put16(out, wide ? 0xFFFF : static_cast<std::uint32_t>(entries.size()));
    put16(out, wide ? 0xFFFF : static_cast<std::uint32_t>(entries.size()));
    put32(out, wide ? 0xFFFFFFFF : static_cast<std::uint32_t>(central.size()));
    put32(out, wide ? 0xFFFFFFFF : static_cast<std::uint32_t>(central_offset));
    // Archive comment length 0.
    put16(out, 0);
    return out;
}

}  // namespace velqa::zip::testing
