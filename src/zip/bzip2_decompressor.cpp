// bzip2 through libbz2's decompression calls. libbz2 has no reset, so each stream is set up anew.
#include <bzlib.h>

#include <algorithm>
#include <climits>
#include <string>

#include "zip/decompressor.h"

namespace velqa::zip {

namespace {

// libbz2 gives codes only; these are its own descriptions of them.
ZipError bzip2_error(int code) {
    switch (code) {
        case BZ_DATA_ERROR:
            return ZipError::decompressor("bzip2 data integrity error");
        case BZ_DATA_ERROR_MAGIC:
            return ZipError::decompressor("bzip2 stream does not begin with its signature");
        case BZ_MEM_ERROR:
            return ZipError::decompressor("bzip2 ran out of memory");
        default:
            return ZipError::decompressor("bzip2 error " + std::to_string(code));
    }
}

class Bzip2Decompressor final : public Decompressor {
  public:
    ~Bzip2Decompressor() override { end(); }

    Expected<void, ZipError> begin() override {
        end();
        m_stream = bz_stream{};
        const int code = BZ2_bzDecompressInit(&m_stream, 0, 0);
        if (code != BZ_OK)
            return unexpected(bzip2_error(code));
        m_initialised = true;
        return {};
    }

    Expected<DecompressStep, ZipError> run(std::span<const std::byte> input,
                                           std::span<std::byte> output, InputEnd) override {
        m_stream.next_in = reinterpret_cast<char*>(const_cast<std::byte*>(input.data()));
        m_stream.avail_in = static_cast<unsigned>(std::min<std::size_t>(input.size(), UINT_MAX));
        m_stream.next_out = reinterpret_cast<char*>(output.data());
        m_stream.avail_out = static_cast<unsigned>(std::min<std::size_t>(output.size(), UINT_MAX));
        const unsigned in_before = m_stream.avail_in;
        const unsigned out_before = m_stream.avail_out;
        const int code = BZ2_bzDecompress(&m_stream);
        if (code != BZ_OK && code != BZ_STREAM_END)
            return unexpected(bzip2_error(code));
        return DecompressStep{in_before - m_stream.avail_in, out_before - m_stream.avail_out,
                              code == BZ_STREAM_END};
    }

  private:
    void end() {
        if (m_initialised)
            BZ2_bzDecompressEnd(&m_stream);
        m_initialised = false;
    }

    bz_stream m_stream{};
    bool m_initialised = false;
};

}  // namespace

std::unique_ptr<Decompressor> make_bzip2_decompressor() {
    return std::make_unique<Bzip2Decompressor>();
}

}  // namespace velqa::zip
