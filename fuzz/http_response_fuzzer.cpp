// Feeds raw bytes to the HTTP client's response reader as a connection would deliver them, then
// ends the connection: once in a single read and once in reads of sizes drawn from the input.
// The limits are small so that every bound is within reach of short inputs, and the body may have
// at most 1 MiB. Beyond the sanitizers' checks it asserts that the reader never holds more
// unparsed bytes than its bounds and the last read allow, that a body is never longer than the
// input, that an end without error is a whole answer, and that the outcome (a failure, or the
// status and the body) is the same however the bytes are split.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "http/response_reader.h"
#include "support/read_response_bytes.h"

// A body that cannot be had must come back as an error, as the client expects.
extern "C" const char* __asan_default_options() {
    return "allocator_may_return_null=1";
}

namespace {

using velqa::http::ResponseLimits;
using velqa::http::ResponseReader;

constexpr ResponseLimits kLimits{
    .head = 1024, .interim_answers = 3, .interim_bytes = 256, .chunk_line = 64, .trailer = 512};
// What a chunked body's stall may hold: a line end, the last chunk's line and its trailer.
constexpr std::size_t kHeldBound =
    std::max(kLimits.head, 2 + kLimits.chunk_line + 2 + kLimits.trailer);
constexpr std::size_t kBodyMemory = 1u << 20;

void* bounded_reallocate(void* block, std::size_t size) {
    return size > kBodyMemory ? nullptr : std::realloc(block, size);
}

void check(bool condition) {
    if (!condition)
        __builtin_trap();
}

// Read sizes from 1 to 64 bytes, drawn from a generator seeded by the input.
class Splits {
  public:
    explicit Splits(std::string_view input) {
        for (const char c : input)
            m_state = (m_state ^ static_cast<unsigned char>(c)) * 0x100000001b3u;
    }
    std::size_t operator()() {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 7;
        m_state ^= m_state << 17;
        return 1 + m_state % 64;
    }

  private:
    std::uint64_t m_state = 0xcbf29ce484222325u;
};

template <class NextSize>
velqa::testing::ReadOutcome read_response(std::string_view input, NextSize next_size) {
    ResponseReader reader(kLimits, &bounded_reallocate);
    velqa::testing::ReadTrace trace;
    auto outcome = velqa::testing::read_response_bytes(reader, input, next_size, trace);
    check(!trace.ended_unfinished);
    check(trace.most_held <= kHeldBound);
    check(outcome.body.size() <= input.size());
    return outcome;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const auto whole = read_response(input, [&] { return input.size(); });
    const auto split = read_response(input, Splits(input));
    // Which error a broken head gives may depend on the reads: Beast finds a bad field in a head
    // it has whole, while a head that never ends is first of all cut short.
    check(bool(split.error) == bool(whole.error));
    check(whole.error || split == whole);
    return 0;
}
