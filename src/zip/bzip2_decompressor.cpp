// bzip2 through libbz2's decompression calls. libbz2 has no reset, so each stream is set up anew.
#include <bzlib.h>

#include <string>

#include "zip/c_stream.h"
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
    // The libbz2 stream is released only if begin succeeded in setting it up.
    ~Bzip2Decompressor() override { end(); }

    // Ending any earlier stream first lets begin be called for every entry. Zeroing the struct
    // leaves libbz2's allocator fields empty, and the two zero arguments ask for no diagnostic
    // output and the normal rather than the low-memory algorithm.
    Expected<void, ZipError> begin() override {
        end();
        m_stream = bz_stream{};
        const int code = BZ2_bzDecompressInit(&m_stream, 0, 0);
        if (code != BZ_OK)
            return unexpected(bzip2_error(code));
        m_initialised = true;
        return {};
    }

    // The input-end hint goes unused. BZ_OK means more input or output room is needed,
    // BZ_STREAM_END marks the step finished, and any other code becomes an error.
    Expected<DecompressStep, ZipError> run(std::span<const std::byte> input,
                                           std::span<std::byte> output, InputEnd) override {
        auto [code, step] =
            run_c_stream(m_stream, input, output, [this] { return BZ2_bzDecompress(&m_stream); });
        if (code != BZ_OK && code != BZ_STREAM_END)
            return unexpected(bzip2_error(code));
        step.finished = code == BZ_STREAM_END;
        return step;
    }

  private:
    // Clearing the flag keeps a later begin or the destructor from ending the same stream twice.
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
