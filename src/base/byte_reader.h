// Bounds-checked little-endian reads from a byte span, for the readers of binary formats. A read
// past the end yields zeros and marks the reader failed, so a record is parsed in one go and
// checked once with ok(). A copy reads ahead without moving the original.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace velqa {

class ByteReader {
  public:
    explicit ByteReader(std::span<const std::byte> bytes) : m_bytes(bytes) {}

    bool ok() const { return !m_failed; }
    std::size_t position() const { return m_position; }
    std::size_t remaining() const { return m_bytes.size() - m_position; }

    std::uint16_t u16() { return static_cast<std::uint16_t>(little_endian(2)); }
    std::uint32_t u32() { return static_cast<std::uint32_t>(little_endian(4)); }
    std::uint64_t u64() { return little_endian(8); }

    std::span<const std::byte> bytes(std::size_t count) {
        if (!take(count))
            return {};
        return m_bytes.subspan(m_position - count, count);
    }
    std::string_view text(std::size_t count) {
        const auto span = bytes(count);
        return {reinterpret_cast<const char*>(span.data()), span.size()};
    }
    void skip(std::size_t count) { take(count); }

  private:
    bool take(std::size_t count) {
        if (m_failed || count > remaining()) {
            m_failed = true;
            return false;
        }
        m_position += count;
        return true;
    }
    std::uint64_t little_endian(std::size_t count) {
        if (!take(count))
            return 0;
        std::uint64_t value = 0;
        for (std::size_t i = count; i-- > 0;) {
            value = (value << 8) | std::to_integer<std::uint64_t>(m_bytes[m_position - count + i]);
        }
        return value;
    }

    std::span<const std::byte> m_bytes;
    std::size_t m_position = 0;
    bool m_failed = false;
};

}  // namespace velqa
