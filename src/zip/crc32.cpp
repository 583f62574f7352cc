// zlib's CRC-32 costs about a tenth of an extraction; on x86-64 processors with carry-less
// multiplication, long runs are folded 64 bytes at a time instead (the method of Intel's paper
// "Fast CRC Computation for Generic Polynomials Using PCLMULQDQ"), and zlib takes the rest.
#include "zip/crc32.h"

#include <zlib.h>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define VELQA_CRC32_FOLDING 1
#endif

namespace velqa::zip {

namespace {

std::uint32_t zlib_crc32(std::uint32_t crc, const std::byte* data, std::size_t size) {
    return static_cast<std::uint32_t>(crc32_z(crc, reinterpret_cast<const Bytef*>(data), size));
}

#ifdef VELQA_CRC32_FOLDING

__attribute__((target("pclmul,sse4.1"))) __m128i fold(__m128i value, __m128i constants) {
    return _mm_xor_si128(_mm_clmulepi64_si128(value, constants, 0x00),
                         _mm_clmulepi64_si128(value, constants, 0x11));
}

__attribute__((target("pclmul,sse4.1"))) __m128i load(const std::byte* data) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(data));
}

// The bit-reflected CRC register (not inverted) over `size` bytes, a multiple of 16, at least 64.
__attribute__((target("pclmul,sse4.1"))) std::uint32_t fold_crc32(std::uint32_t state,
                                                                  const std::byte* data,
                                                                  std::size_t size) {
    // x^(4*128+32) and x^(4*128-32) mod P, x^(128+32) and x^(128-32), x^64, P' and mu, reflected.
    const __m128i k1k2 = _mm_set_epi64x(0x1c6e41596, 0x154442bd4);
    const __m128i k3k4 = _mm_set_epi64x(0x0ccaa009e, 0x1751997d0);
    const __m128i k5 = _mm_set_epi64x(0, 0x163cd6124);
    const __m128i poly = _mm_set_epi64x(0x1f7011641, 0x1db710641);
    const __m128i low32 = _mm_set_epi32(0, 0, 0, -1);

    __m128i x1 = _mm_xor_si128(load(data), _mm_cvtsi32_si128(static_cast<int>(state)));
    __m128i x2 = load(data + 16);
    __m128i x3 = load(data + 32);
    __m128i x4 = load(data + 48);
    data += 64;
    size -= 64;
    for (; size >= 64; data += 64, size -= 64) {
        x1 = _mm_xor_si128(fold(x1, k1k2), load(data));
        x2 = _mm_xor_si128(fold(x2, k1k2), load(data + 16));
        x3 = _mm_xor_si128(fold(x3, k1k2), load(data + 32));
        x4 = _mm_xor_si128(fold(x4, k1k2), load(data + 48));
    }
    x1 = _mm_xor_si128(fold(x1, k3k4), x2);
    x1 = _mm_xor_si128(fold(x1, k3k4), x3);
    x1 = _mm_xor_si128(fold(x1, k3k4), x4);
    for (; size >= 16; data += 16, size -= 16)
        x1 = _mm_xor_si128(fold(x1, k3k4), load(data));

    // 128 bits to 64, then to 32 with a Barrett reduction.
    x1 = _mm_xor_si128(_mm_srli_si128(x1, 8), _mm_clmulepi64_si128(k3k4, x1, 0x01));
    x2 = _mm_srli_si128(x1, 4);
    x1 = _mm_xor_si128(_mm_clmulepi64_si128(_mm_and_si128(x1, low32), k5, 0x00), x2);
    x2 = x1;
    x1 = _mm_and_si128(_mm_clmulepi64_si128(_mm_and_si128(x1, low32), poly, 0x10), low32);
    x1 = _mm_xor_si128(_mm_clmulepi64_si128(x1, poly, 0x00), x2);
    return static_cast<std::uint32_t>(_mm_extract_epi32(x1, 1));
}

bool has_folding() {
    static const bool supported =
        __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
    return supported;
}

#endif

}  // namespace

std::uint32_t crc32_update(std::uint32_t crc, std::span<const std::byte> bytes) {
    const std::byte* data = bytes.data();
    std::size_t size = bytes.size();
#ifdef VELQA_CRC32_FOLDING
    if (size >= 64 && has_folding()) {
        const std::size_t folded = size & ~std::size_t{15};
        crc = ~fold_crc32(~crc, data, folded);
        data += folded;
        size -= folded;
    }
#endif
    return zlib_crc32(crc, data, size);
}

}  // namespace velqa::zip
