/*
 * Compresses bytes with Brotli at maximum quality into a buffer sized by the encoder's worst-case
 * bound, then shrinks it to the written size; returns none on failure.
 */
#include "brotli_encode.h"

#include <brotli/encode.h>

namespace velqa::tools {

std::optional<std::vector<std::uint8_t>> brotli_compress(std::span<const std::uint8_t> bytes) {
    std::size_t size = BrotliEncoderMaxCompressedSize(bytes.size());
    if (size == 0)
        return std::nullopt;
    std::vector<std::uint8_t> out(size);
    if (!BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC,
                               bytes.size(), bytes.data(), &size, out.data())) {
        return std::nullopt;
    }
    out.resize(size);
    return out;
}

}  // namespace velqa::tools
