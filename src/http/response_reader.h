// Reads one HTTP/1.1 answer from the bytes a connection delivers; the caller does the reading
// (into room(), then take()) and this does no I/O. Interim answers (1xx) are read and dropped, so
// the head it holds is the final answer's; 101 is refused, since no upgrade is ever asked for. A
// status line without a reason phrase ("HTTP/1.1 200") is taken as one with an empty reason.
//
// Everything a peer can make the reader hold has a bound, checked before it grows: each head, the
// interim answers together (count and bytes), a chunk-size line with its extensions and the
// trailer section. The body has none; memory it cannot have is the "Cannot allocate memory" error,
// and no allocation failure leaves as an exception. Each outcome is the same however the bytes
// are split into reads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>

#include <boost/asio/buffer.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/system/error_code.hpp>

#include "base/expected.h"
#include "http/body_buffer.h"

namespace velqa::http {

struct ResponseLimits {
    std::size_t head = 256 * 1024;  // status line, fields and the blank line, as browsers allow
    std::size_t interim_answers = 100;
    std::size_t interim_bytes = 256 * 1024;  // all interim heads together
    std::size_t chunk_line = 4 * 1024;       // chunk size and extensions, without the line end
    std::size_t trailer = 256 * 1024;        // trailer fields and the blank line that ends them
};

// How far take() and parse() go: to the final answer's head, or to the end of its body.
enum class ReadGoal { FinalHead, End };

class ResponseReader {
  public:
    using Parser = boost::beast::http::response_parser<BufferBody>;
    using Head = boost::beast::http::response_header<>;

    // `reallocate` grows the body (tests and fuzzing put a bounded one in place).
    explicit ResponseReader(ResponseLimits limits = {},
                            BodyBuffer::Reallocate reallocate = &std::realloc);
    ResponseReader(const ResponseReader&) = delete;
    ResponseReader& operator=(const ResponseReader&) = delete;

    // Room for up to `size` bytes of the next read.
    Expected<boost::asio::mutable_buffer, boost::system::error_code> room(std::size_t size);
    // Takes the `size` bytes that a read put into the room, then parses them.
    boost::system::error_code take(std::size_t size, ReadGoal goal);
    // Parses the bytes held as far as `goal`; they may not reach it.
    boost::system::error_code parse(ReadGoal goal);
    // The connection has ended: the end of a body that runs to it, else a message cut short.
    boost::system::error_code take_end();

    bool reached(ReadGoal goal) const;
    // Whether the final answer's body runs to the end of the connection.
    bool body_runs_to_end() const;
    // Bytes read and not parsed yet.
    std::size_t held() const { return m_buffer.size(); }

    // The final answer's head, once reached(ReadGoal::FinalHead).
    const Head& head() const { return m_parser->get().base(); }
    // The body, once reached(ReadGoal::End); the reader is spent afterwards.
    BodyBuffer release_body() { return std::move(m_parser->release().body()); }

  private:
    void start_message();
    bool complete_start_line();
    boost::system::error_code parse_head();
    boost::system::error_code parse_body();
    boost::system::error_code finish_head();

    ResponseLimits m_limits;
    BodyBuffer::Reallocate m_reallocate;
    boost::beast::flat_buffer m_buffer;
    std::optional<Parser> m_parser;  // one per answer: Beast's parser reads a single message
    std::size_t m_head_bytes = 0;    // of the head being read
    bool m_start_line_complete = false;
    std::size_t m_interim_answers = 0;
    std::size_t m_interim_bytes = 0;
    std::string_view m_step;  // the bytes the parser was last handed

    // Bounds each chunk-size line and the trailer section once the parser has read them whole.
    struct ChunkHeaderCheck {
        void operator()(std::uint64_t size, boost::beast::string_view extensions,
                        boost::system::error_code& error) const;
        const ResponseReader& reader;
    };
    ChunkHeaderCheck m_check_chunk_header{*this};
};

}  // namespace velqa::http
