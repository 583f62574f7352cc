// CRC-32 as ZIP records it (the zlib/gzip polynomial), continued over consecutive chunks:
// crc32_update(crc32_update(0, a), b) is the CRC of a followed by b.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace velqa::zip {

std::uint32_t crc32_update(std::uint32_t crc, std::span<const std::byte> bytes);

}  // namespace velqa::zip
