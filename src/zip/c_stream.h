// zlib's z_stream and libbz2's bz_stream share the four buffer fields next_in, avail_in,
// next_out and avail_out; one helper points them at a step's buffers, makes the library call and
// reads back how far it got.
#pragma once

#include <algorithm>
#include <cstddef>
#include <limits>
#include <span>
#include <utility>

#include "zip/decompressor.h"

namespace velqa::zip {

template <typename Stream, typename Call>
std::pair<int, DecompressStep> run_c_stream(Stream& stream, std::span<const std::byte> input,
                                            std::span<std::byte> output, Call call) {
    using InCount = decltype(stream.avail_in);
    using OutCount = decltype(stream.avail_out);
    stream.next_in =
        reinterpret_cast<decltype(stream.next_in)>(const_cast<std::byte*>(input.data()));
    stream.avail_in = static_cast<InCount>(
        std::min<std::size_t>(input.size(), std::numeric_limits<InCount>::max()));
    stream.next_out = reinterpret_cast<decltype(stream.next_out)>(output.data());
    stream.avail_out = static_cast<OutCount>(
        std::min<std::size_t>(output.size(), std::numeric_limits<OutCount>::max()));
    const InCount in_before = stream.avail_in;
    const OutCount out_before = stream.avail_out;
    const int code = call();
    return {code,
            DecompressStep{in_before - stream.avail_in, out_before - stream.avail_out, false}};
}

}  // namespace velqa::zip
