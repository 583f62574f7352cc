// Brotli compression of one file at the highest quality, for the asset store.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace velqa::tools {

// None when the encoder refuses (a file too large for it).
std::optional<std::vector<std::uint8_t>> brotli_compress(std::span<const std::uint8_t> bytes);

}  // namespace velqa::tools
