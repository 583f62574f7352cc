#include "http/body_buffer.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace velqa::http
