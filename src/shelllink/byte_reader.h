// Bounds-checked little-endian reads from a byte span. Every read either takes the bytes it needs
// and moves on, or takes nothing and answers empty: the reader never looks past its span.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace velqa::shelllink {

class ByteReader {
  public:
    explicit ByteReader(std::span<const std::byte> bytes) : m_bytes(bytes) {}

    std::size_t offset() const { return m_offset; }
    std::size_t remaining() const { return m_bytes.size() - m_offset; }

    std::optional<std::span<const std::byte>> take(std::size_t count) {
        if (count > remaining())
            return std::nullopt;
        const auto part = m_bytes.subspan(m_offset, count);
        m_offset += count;
        return part;
    }

    template <typename Int>
    std::optional<Int> peek() const {
        if (sizeof(Int) > remaining())
            return std::nullopt;
        return little_endian<Int>(m_bytes.subspan(m_offset, sizeof(Int)));
    }

    template <typename Int>
    std::optional<Int> read() {
        const auto value = peek<Int>();
        if (value)
            m_offset += sizeof(Int);
        return value;
    }

    template <typename Int>
    static Int little_endian(std::span<const std::byte> bytes) {
        std::uint64_t value = 0;
        for (std::size_t i = sizeof(Int); i-- > 0;) {
            value = (value << 8) | std::to_integer<std::uint64_t>(bytes[i]);
        }
        return static_cast<Int>(value);
    }

  private:
    std::span<const std::byte> m_bytes;
    std::size_t m_offset = 0;
};

}  // namespace velqa::shelllink
