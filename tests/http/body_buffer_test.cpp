#include "http/body_buffer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

// Refused allocations are part of what is tested: the sanitizer must report them as null.
extern "C" const char* __asan_default_options() {
    return "allocator_may_return_null=1";
}

namespace velqa::http {
namespace {

TEST(BodyBuffer, GrowsAndKeepsItsBytes) {
    BodyBuffer buffer;
    EXPECT_EQ(buffer.view(), "");
    std::string expected;
    for (int i = 0; i < 2000; ++i) {
        const std::string piece = std::to_string(i) + ",";
        ASSERT_TRUE(buffer.append(piece.data(), piece.size()));
        expected += piece;
    }
    EXPECT_EQ(buffer.view(), expected);
}

TEST(BodyBuffer, AReservedLengthIsOneBlock) {
    BodyBuffer buffer;
    ASSERT_TRUE(buffer.reserve(10));
    ASSERT_TRUE(buffer.append("abcde", 5));
    const char* block = buffer.view().data();
    ASSERT_TRUE(buffer.append("fghij", 5));
    EXPECT_EQ(buffer.view().data(), block);
    EXPECT_EQ(buffer.view(), "abcdefghij");
}

TEST(BodyBuffer, RefusedMemoryIsReportedAndChangesNothing) {
    BodyBuffer buffer;
    ASSERT_TRUE(buffer.append("kept", 4));
    EXPECT_FALSE(buffer.reserve(std::numeric_limits<std::uint64_t>::max()));
    EXPECT_FALSE(buffer.reserve(std::uint64_t(1) << 62));
    EXPECT_EQ(buffer.view(), "kept");
}

// An allocator over the C heap that never grows a block in place: the old block and the new one
// must fit in `limit` together, as when the system cannot remap a large block. It counts the
// bytes it copies.
struct MovingAllocator {
    static inline std::size_t limit = 0;
    static inline std::size_t held = 0;
    static inline std::size_t copied = 0;

    static void* reallocate(void* block, std::size_t size) {
        if (held + size > limit)
            return nullptr;
        void* moved = std::malloc(size);
        if (!moved)
            return nullptr;
        if (block)
            std::memcpy(moved, block, held);
        std::free(block);
        copied += held;
        held = size;
        return moved;
    }
};

TEST(BodyBuffer, GrowthStaysGeometricWhenBlocksCannotGrowInPlace) {
    // Doubling is refused from the 2 MiB block on, while a block just large enough would fit
    // for another 512 KiB: growing by single reads there would copy the block each time.
    MovingAllocator::limit = 5u << 20;
    MovingAllocator::held = 0;
    MovingAllocator::copied = 0;
    BodyBuffer buffer(&MovingAllocator::reallocate);
    const std::string read(4096, 'r');
    while (buffer.append(read.data(), read.size())) {
    }
    EXPECT_GE(buffer.size(), 2u << 20);
    EXPECT_LE(MovingAllocator::copied, 2 * buffer.size());
    EXPECT_EQ(buffer.view().substr(buffer.size() - 3), "rrr");
}

}  // namespace
}  // namespace velqa::http
