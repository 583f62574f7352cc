// Raw deflate through zlib (no zlib or gzip wrapper inside a ZIP entry).
#include <zlib.h>

#include "zip/c_stream.h"
#include "zip/decompressor.h"

namespace velqa::zip {

namespace {

ZipError zlib_error(const z_stream& stream, int code) {
    return ZipError::decompressor(stream.msg != nullptr ? stream.msg : zError(code));
}

class InflateDecompressor final : public Decompressor {
  public:
    ~InflateDecompressor() override {
        if (m_initialised)
            inflateEnd(&m_stream);
    }

    Expected<void, ZipError> begin() override {
        const int code =
            m_initialised ? inflateReset(&m_stream) : inflateInit2(&m_stream, -MAX_WBITS);
        if (code != Z_OK)
            return unexpected(zlib_error(m_stream, code));
        m_initialised = true;
        return {};
    }

    Expected<DecompressStep, ZipError> run(std::span<const std::byte> input,
                                           std::span<std::byte> output, InputEnd) override {
        auto [code, step] = run_c_stream(m_stream, input, output,
                                         [this] { return inflate(&m_stream, Z_NO_FLUSH); });
        // Z_BUF_ERROR only says that no progress was possible; the caller sees that from the
        // counts.
        if (code != Z_OK && code != Z_STREAM_END && code != Z_BUF_ERROR) {
            return unexpected(zlib_error(m_stream, code));
        }
        step.finished = code == Z_STREAM_END;
        return step;
    }

  private:
    z_stream m_stream{};
    bool m_initialised = false;
};

}  // namespace

std::unique_ptr<Decompressor> make_inflate_decompressor() {
    return std::make_unique<InflateDecompressor>();
}

}  // namespace velqa::zip
