/*
 * Builds and parses the 12-byte record that precedes the marker of an appended signature. Parsing
 * accepts only the fixed prefix that record_for writes, and a size within bounds.
 */
#include "platform/posix/appended_signature.h"

namespace velqa::platform::appended_signature {

namespace {
constexpr std::byte kIdTypePkcs7{2};
}

std::array<std::byte, kRecordSize> record_for(std::uint32_t signature_size) {
    std::array<std::byte, kRecordSize> record{};
    record[2] = kIdTypePkcs7;
    for (int i = 0; i < 4; ++i) {
        // The size is written big-endian. A size of 0x00012345 puts 00 01 23 45 in bytes 8 to 11.
        record[8 + i] = static_cast<std::byte>((signature_size >> (24 - 8 * i)) & 0xFF);
    }
    return record;
}

std::optional<std::uint32_t> signature_size(std::span<const std::byte, kRecordSize> record) {
    for (std::size_t i = 0; i < 8; ++i) {
        // The first eight bytes must be zero, except the id type at index 2.
        if (record[i] != (i == 2 ? kIdTypePkcs7 : std::byte{0}))
            return std::nullopt;
    }
    std::uint32_t size = 0;
    for (std::size_t i = 8; i < kRecordSize; ++i)
        size = size << 8 | std::to_integer<std::uint32_t>(record[i]);
    if (size == 0 || size > kMaximumSignatureSize)
        return std::nullopt;
    return size;
}

}  // namespace velqa::platform::appended_signature
