// Whole-stream Brotli decompression of one stored file.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace velqa::assets {

// The decompressed bytes; none unless `compressed` is exactly one complete Brotli stream.
std::optional<std::vector<std::uint8_t>> brotli_decompress(
    std::span<const std::uint8_t> compressed);

}  // namespace velqa::assets
