// Raw deflate through zlib (no zlib or gzip wrapper inside a ZIP entry).
#include <zlib.h>

#include <algorithm>
#include <climits>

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
        m_stream.next_in = reinterpret_cast<Bytef*>(const_cast<std::byte*>(input.data()));
        m_stream.avail_in = static_cast<uInt>(std::min<std::size_t>(input.size(), UINT_MAX));
        m_stream.next_out = reinterpret_cast<Bytef*>(output.data());
        m_stream.avail_out = static_cast<uInt>(std::min<std::size_t>(output.size(), UINT_MAX));
        const uInt in_before = m_stream.avail_in;
        const uInt out_before = m_stream.avail_out;
        const int code = inflate(&m_stream, Z_NO_FLUSH);
        // Z_BUF_ERROR only says that no progress was possible; the caller sees that from the
        // counts.
        if (code != Z_OK && code != Z_STREAM_END && code != Z_BUF_ERROR) {
            return unexpected(zlib_error(m_stream, code));
        }
        return DecompressStep{in_before - m_stream.avail_in, out_before - m_stream.avail_out,
                              code == Z_STREAM_END};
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
