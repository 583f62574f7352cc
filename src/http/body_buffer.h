// A response body held whole in one contiguous block. Growth that the allocator refuses is
// reported, not thrown, so that a body too large for memory becomes a body error instead of
// ending the process. As a Beast body, an announced Content-Length is reserved once up front.
//
// Growth is geometric in every case: when doubling is refused, smaller steps down to an eighth of
// the block are tried, never a block just large enough, since each move of a block that cannot
// grow in place copies it whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string_view>

#include <boost/beast/core/buffers_range.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/optional.hpp>
#include <boost/system/errc.hpp>

namespace velqa::http {

class BodyBuffer {
  public:
    // std::realloc's contract; tests put an allocator of their own in its place.
    using Reallocate = void* (*)(void* block, std::size_t size);

    BodyBuffer() = default;
    explicit BodyBuffer(Reallocate reallocate) : m_reallocate(reallocate) {}

    // False when the memory cannot be had; the contents are then unchanged.
    bool reserve(std::uint64_t capacity);
    bool append(const void* bytes, std::size_t size);

    std::string_view view() const { return {m_data.get(), m_size}; }
    std::size_t size() const { return m_size; }

  private:
    bool grow(std::size_t needed);

    struct Free {
        void operator()(char* data) const;
    };
    Reallocate m_reallocate = &std::realloc;
    std::unique_ptr<char, Free> m_data;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;
};

struct BufferBody {
    using value_type = BodyBuffer;

    static std::uint64_t size(const value_type& body) { return body.size(); }

    class reader {
      public:
        template <bool isRequest, class Fields>
        reader(boost::beast::http::header<isRequest, Fields>&, value_type& body) : m_body(body) {}

        void init(const boost::optional<std::uint64_t>& length, boost::system::error_code& error) {
            error = {};
            if (length && !m_body.reserve(*length))
                error = out_of_memory();
        }

        template <class ConstBufferSequence>
        std::size_t put(const ConstBufferSequence& buffers, boost::system::error_code& error) {
            error = {};
            std::size_t taken = 0;
            for (const auto buffer : boost::beast::buffers_range_ref(buffers)) {
                if (!m_body.append(buffer.data(), buffer.size())) {
                    error = out_of_memory();
                    return taken;
                }
                taken += buffer.size();
            }
            return taken;
        }

        void finish(boost::system::error_code& error) { error = {}; }

      private:
        static boost::system::error_code out_of_memory() {
            return boost::system::errc::make_error_code(boost::system::errc::not_enough_memory);
        }

        value_type& m_body;
    };
};

}  // namespace velqa::http
