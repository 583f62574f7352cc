#include "http/body_buffer.h"

#include <cstdlib>
#include <cstring>
#include <limits>

#include "platform/memory.h"

namespace velqa::http {

constexpr std::size_t kLargeBlock = 4u << 20;

void BodyBuffer::Free::operator()(char* data) const {
    std::free(data);
}

bool BodyBuffer::reserve(std::uint64_t capacity) {
    if (capacity <= m_capacity)
        return true;
    if (capacity > std::numeric_limits<std::size_t>::max() / 2)
        return false;
    // realloc, not new: a refused block comes back as null instead of an exception.
    void* grown = std::realloc(m_data.get(), static_cast<std::size_t>(capacity));
    if (!grown)
        return false;
    (void)m_data.release();
    m_data.reset(static_cast<char*>(grown));
    m_capacity = static_cast<std::size_t>(capacity);
    if (m_capacity >= kLargeBlock)
        platform::prefer_large_pages(m_data.get(), m_capacity);
    return true;
}

bool BodyBuffer::append(const void* bytes, std::size_t size) {
    if (size == 0)
        return true;
    if (size > m_capacity - m_size) {
        const std::size_t needed = m_size + size;
        if (needed < m_size)
            return false;
        const std::size_t doubled = m_capacity > std::numeric_limits<std::size_t>::max() / 2
                                        ? needed
                                        : std::max(needed, m_capacity * 2);
        if (!reserve(std::max<std::size_t>(doubled, 4096)) && !reserve(needed))
            return false;
    }
    std::memcpy(m_data.get() + m_size, bytes, size);
    m_size += size;
    return true;
}

}  // namespace velqa::http
