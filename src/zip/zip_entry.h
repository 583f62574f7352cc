// One central-directory record, parsed and checked when the archive is opened: sizes and offset
// already taken from a ZIP64 extra field where the 32-bit fields defer to it, the name decoded to
// UTF-8.
#pragma once

#include <cstdint>
#include <string>

namespace velqa::zip {

namespace method {
inline constexpr std::uint16_t stored = 0;
inline constexpr std::uint16_t deflate = 8;
inline constexpr std::uint16_t bzip2 = 12;
inline constexpr std::uint16_t zstd = 93;
}  // namespace method

struct ZipEntry {
    std::string name;  // UTF-8, separators as stored
    std::uint16_t flags = 0;
    std::uint16_t method = 0;
    std::uint32_t crc32 = 0;
    std::uint64_t compressed_size = 0;
    std::uint64_t uncompressed_size = 0;
    std::uint64_t local_header_offset = 0;
    // Lengths as the central directory gives them: a hint for how much to read with the local
    // header.
    std::uint32_t central_name_and_extra_size = 0;
    bool has_aes_extra = false;

    bool is_encrypted() const { return (flags & 0x0001) != 0 || has_aes_extra; }
    bool is_directory() const { return name.ends_with('/'); }
};

}  // namespace velqa::zip
