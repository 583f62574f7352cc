/*
 * Grows a malloc-owned byte buffer for a response body through a reallocation hook, and refuses
 * rather than throws when memory runs short. append calls grow, which tries shrinking growth steps
 * through reserve.
 */
#include "http/body_buffer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "platform/memory.h"

namespace velqa::http {

constexpr std::size_t kLargeBlock = 4u << 20;
constexpr std::size_t kFirstBlock = 4096;

void BodyBuffer::Free::operator()(char* data) const {
    std::free(data);
}

bool BodyBuffer::reserve(std::uint64_t capacity) {
    if (capacity <= m_capacity)
        return true;
    // Also keeps the cast to size_t below from truncating.
    if (capacity > std::numeric_limits<std::size_t>::max() / 2)
        return false;
    // realloc, not new: a refused block comes back as null instead of an exception.
    void* grown = m_reallocate(m_data.get(), static_cast<std::size_t>(capacity));
    if (!grown)
        return false;
    (void)m_data.release();
    m_data.reset(static_cast<char*>(grown));
    m_capacity = static_cast<std::size_t>(capacity);
    if (m_capacity >= kLargeBlock)
        platform::prefer_large_pages(m_data.get(), m_capacity);
    return true;
}

bool BodyBuffer::grow(std::size_t needed) {
    // Doubling, then a half, a quarter, an eighth more.
    std::size_t tried = 0;
    for (int shift = 0; shift <= 3; ++shift) {
        const std::size_t step = m_capacity >> shift;
        if (step > std::numeric_limits<std::size_t>::max() - m_capacity)
            continue;
        // From 8192 bytes needing 9000, the candidates are 16384, 12288, 10240 and 9216. From an
        // empty buffer every candidate is 4096 or needed, and repeats are skipped.
        const std::size_t capacity = std::max({needed, m_capacity + step, kFirstBlock});
        if (capacity == tried)
            continue;
        tried = capacity;
        if (reserve(capacity))
            return true;
    }
    return false;
}

bool BodyBuffer::append(const void* bytes, std::size_t size) {
    if (size == 0)
        return true;
    // Written as a subtraction so the test cannot overflow while the size stays within the
    // capacity.
    if (size > m_capacity - m_size) {
        const std::size_t needed = m_size + size;
        // needed < m_size catches a sum that wrapped; on failure the buffer is left as it was.
        if (needed < m_size || !grow(needed))
            return false;
    }
    std::memcpy(m_data.get() + m_size, bytes, size);
    m_size += size;
    return true;
}

}  // namespace velqa::http
