// Zstandard through libzstd's streaming decoder. An entry may hold several frames one after
// another; the stream is complete when a frame ends with the entry's data.
#include <zstd.h>

#include "zip/decompressor.h"

namespace velqa::zip {

namespace {

struct DctxDeleter {
    void operator()(ZSTD_DCtx* context) const { ZSTD_freeDCtx(context); }
};

class ZstdDecompressor final : public Decompressor {
  public:
    // The context is created once and then kept. Each begin resets only the session, so a frame
    // left half-read by an earlier entry does not carry over, while parameters stay as set.
    Expected<void, ZipError> begin() override {
        if (!m_context)
            m_context.reset(ZSTD_createDCtx());
        if (!m_context)
            return unexpected(ZipError::decompressor("zstd ran out of memory"));
        const std::size_t code = ZSTD_DCtx_reset(m_context.get(), ZSTD_reset_session_only);
        if (ZSTD_isError(code))
            return unexpected(ZipError::decompressor(ZSTD_getErrorName(code)));
        return {};
    }

    Expected<DecompressStep, ZipError> run(std::span<const std::byte> input,
                                           std::span<std::byte> output, InputEnd end) override {
        ZSTD_inBuffer in{input.data(), input.size(), 0};
        ZSTD_outBuffer out{output.data(), output.size(), 0};
        // The call returns 0 only when a frame has been fully decoded and flushed; any other
        // non-error value means more input or room is needed.
        const std::size_t code = ZSTD_decompressStream(m_context.get(), &out, &in);
        if (ZSTD_isError(code))
            return unexpected(ZipError::decompressor(ZSTD_getErrorName(code)));
        const bool frame_done = code == 0;
        // The stream finishes only when a frame ends exactly at the end of the entry's data. A
        // frame that ends with input left, or before the last chunk, lets the next frame start on
        // a later call. Example: with two frames in one chunk, the first ends with in.pos short of
        // input.size(), so that step is not finished.
        return DecompressStep{in.pos, out.pos,
                              frame_done && end == InputEnd::Reached && in.pos == input.size()};
    }

  private:
    std::unique_ptr<ZSTD_DCtx, DctxDeleter> m_context;
};

}  // namespace

std::unique_ptr<Decompressor> make_zstd_decompressor() {
    return std::make_unique<ZstdDecompressor>();
}

}  // namespace velqa::zip
