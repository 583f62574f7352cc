/*
 * Decompresses one whole Brotli stream into a growing vector, and succeeds only when the decoder
 * reports the end of the stream with no input left over. The decoder state lives in a unique_ptr
 * whose deleter destroys it, so it is freed on every return.
 */
#include "assets/brotli_decode.h"

#include <brotli/decode.h>

#include <memory>

namespace velqa::assets {
namespace {

struct DecoderDeleter {
    void operator()(BrotliDecoderState* state) const { BrotliDecoderDestroyInstance(state); }
};

}  // namespace

std::optional<std::vector<std::uint8_t>> brotli_decompress(
    std::span<const std::uint8_t> compressed) {
    // Null allocator arguments let the library use its default allocation functions.
    const std::unique_ptr<BrotliDecoderState, DecoderDeleter> decoder(
        BrotliDecoderCreateInstance(nullptr, nullptr, nullptr));
    if (!decoder)
        return std::nullopt;

    // A first guess of four times the input plus 256 bytes, e.g. 656 bytes for 100 compressed
    // bytes; the loop doubles it as needed.
    std::vector<std::uint8_t> out(compressed.size() * 4 + 256);
    std::size_t available_in = compressed.size();
    const std::uint8_t* next_in = compressed.data();
    std::size_t produced = 0;
    for (;;) {
        // The write position is rebuilt from produced on each pass because resizing may move the
        // vector's storage.
        std::size_t available_out = out.size() - produced;
        std::uint8_t* next_out = out.data() + produced;
        const BrotliDecoderResult result = BrotliDecoderDecompressStream(
            decoder.get(), &available_in, &next_in, &available_out, &next_out, nullptr);
        // Records progress before a resize can invalidate next_out.
        produced = static_cast<std::size_t>(next_out - out.data());
        switch (result) {
            case BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT:
                out.resize(out.size() * 2);
                continue;
            case BROTLI_DECODER_RESULT_SUCCESS:
                // Bytes behind the end of the stream mean the stored file is not what was stored.
                if (available_in != 0)
                    return std::nullopt;
                out.resize(produced);
                return out;
            case BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT:  // a cut-off stream
            case BROTLI_DECODER_RESULT_ERROR:
                return std::nullopt;
        }
        // Reached only for a result value outside the four handled ones.
        return std::nullopt;
    }
}

}  // namespace velqa::assets
