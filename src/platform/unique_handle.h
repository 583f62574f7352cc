// One move-only owner for every kind of system handle. The traits name the handle type, the
// value that means "no handle", and how a handle is released.
#pragma once

#include <utility>

namespace velqa::platform {

template <typename Traits>
class UniqueHandle {
  public:
    using Handle = typename Traits::Handle;

    UniqueHandle() = default;
    explicit UniqueHandle(Handle handle) : m_handle(handle) {}
    UniqueHandle(UniqueHandle&& other) noexcept : m_handle(other.release()) {}
    UniqueHandle& operator=(UniqueHandle&& other) noexcept {
        if (this != &other)
            reset(other.release());
        return *this;
    }
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;
    ~UniqueHandle() { reset(); }

    Handle get() const { return m_handle; }
    explicit operator bool() const { return Traits::is_valid(m_handle); }

    Handle release() { return std::exchange(m_handle, Traits::invalid()); }
    void reset(Handle handle = Traits::invalid()) {
        const Handle old = std::exchange(m_handle, handle);
        if (Traits::is_valid(old))
            Traits::close(old);
    }

  private:
    Handle m_handle = Traits::invalid();
};

}  // namespace velqa::platform
