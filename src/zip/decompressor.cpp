/*
 * Maps a ZIP method number to a decompressor. Stored data are handled here by a plain copy, and
 * the other three accepted methods come from their own factories. Because the object is reused
 * from entry to entry, callers start each stream with begin().
 */
#include "zip/decompressor.h"

#include <algorithm>
#include <cstring>

#include "zip/zip_entry.h"

namespace velqa::zip {

namespace {

// Stored data: copied through unchanged; the stream ends with the entry's data.
class StoredDecompressor final : public Decompressor {
  public:
    // The copy keeps no state between calls, so there is nothing to reset.
    Expected<void, ZipError> begin() override { return {}; }

    Expected<DecompressStep, ZipError> run(std::span<const std::byte> input,
                                           std::span<std::byte> output, InputEnd end) override {
        const std::size_t count = std::min(input.size(), output.size());
        if (count > 0)
            std::memcpy(output.data(), input.data(), count);
        // The step finishes only when the last input has all been taken, so a full output leaves
        // the rest for the next call. Example: 100 input bytes and 60 output bytes give consumed
        // 60, produced 60, not finished.
        return DecompressStep{count, count, end == InputEnd::Reached && count == input.size()};
    }
};

}  // namespace

std::unique_ptr<Decompressor> make_decompressor(std::uint16_t compression) {
    switch (compression) {
        case method::stored:
            return std::make_unique<StoredDecompressor>();
        case method::deflate:
            return make_inflate_decompressor();
        case method::bzip2:
            return make_bzip2_decompressor();
        case method::zstd:
            return make_zstd_decompressor();
        default:
            // Null is returned for any other number, and callers report the method as unsupported.
            return nullptr;
    }
}

}  // namespace velqa::zip
