// One streaming interface over every accepted compression method, so the extraction loop does not
// know which one it drives: begin a stream, then feed input and take output until it finishes.
// A decompressor is reused from entry to entry; begin() starts afresh.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "base/expected.h"
#include "zip/zip_error.h"

namespace velqa::zip {

enum class InputEnd {
    NotReached,  // more of the entry's data follows the given input
    Reached,     // the given input is the last of the entry's data
};

struct DecompressStep {
    std::size_t consumed = 0;  // bytes taken from the front of the input
    std::size_t produced = 0;  // bytes written to the front of the output
    bool finished = false;     // the stream is complete; later input is not needed
};

class Decompressor {
  public:
    virtual ~Decompressor() = default;

    virtual Expected<void, ZipError> begin() = 0;
    // Makes progress when there is input or pending output and room in `output`.
    virtual Expected<DecompressStep, ZipError> run(std::span<const std::byte> input,
                                                   std::span<std::byte> output, InputEnd end) = 0;
};

// A decompressor for an accepted method (0, 8, 12, 93); nothing for any other.
std::unique_ptr<Decompressor> make_decompressor(std::uint16_t method);

std::unique_ptr<Decompressor> make_inflate_decompressor();
std::unique_ptr<Decompressor> make_bzip2_decompressor();
std::unique_ptr<Decompressor> make_zstd_decompressor();

}  // namespace velqa::zip
