#include "zip/crc32.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <vector>

namespace velqa::zip {
namespace {

std::uint32_t reference(std::span<const std::byte> bytes) {
    return static_cast<std::uint32_t>(
        crc32_z(0, reinterpret_cast<const Bytef*>(bytes.data()), bytes.size()));
}

std::vector<std::byte> pattern(std::size_t size) {
    std::vector<std::byte> bytes(size);
    std::uint32_t state = 12345;
    for (auto& byte : bytes) {
        state = state * 1103515245 + 12345;
        byte = static_cast<std::byte>(state >> 24);
    }
    return bytes;
}

TEST(Crc32, MatchesZlibForEveryLengthAndAlignment) {
    const std::vector<std::byte> bytes = pattern(1200);
    for (std::size_t offset = 0; offset < 16; ++offset) {
        for (std::size_t size = 0; offset + size <= bytes.size(); size += size < 300 ? 1 : 37) {
            const auto span = std::span(bytes).subspan(offset, size);
            ASSERT_EQ(crc32_update(0, span), reference(span)) << offset << " " << size;
        }
    }
}

TEST(Crc32, ContinuesOverChunks) {
    const std::vector<std::byte> bytes = pattern(300000);
    const std::vector<std::size_t> cuts = {0, 1, 63, 64, 65, 4096, 100001, 262144, 300000};
    for (const std::size_t cut : cuts) {
        const auto whole = std::span(bytes);
        const std::uint32_t chained =
            crc32_update(crc32_update(0, whole.first(cut)), whole.subspan(cut));
        EXPECT_EQ(chained, reference(whole)) << cut;
    }
}

TEST(Crc32, KnownValue) {
    const std::string text = "123456789";
    EXPECT_EQ(crc32_update(0, std::as_bytes(std::span(text.data(), text.size()))), 0xCBF43926u);
}

}  // namespace
}  // namespace velqa::zip
