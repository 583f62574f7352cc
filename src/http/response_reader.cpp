#include "http/response_reader.h"

#include <cctype>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>

#include <boost/beast/http/error.hpp>

#include "http/response_error.h"

namespace velqa::http {
namespace {

namespace beast_http = boost::beast::http;
using boost::system::error_code;

constexpr std::string_view kLineEnd = "\r\n";

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// "HTTP/1.1 200\r": the status code is followed by the line end instead of a blank. Beast reads a
// start line before its head is whole, so the blank goes in before the parser sees these bytes.
constexpr std::size_t kReasonAt = 12;
bool lacks_reason_phrase(std::string_view start) {
    return start.size() > kReasonAt && start.starts_with("HTTP/") && is_digit(start[5]) &&
           start[6] == '.' && is_digit(start[7]) && start[8] == ' ' && is_digit(start[9]) &&
           is_digit(start[10]) && is_digit(start[11]) && start[kReasonAt] == '\r';
}

bool is_last_chunk(std::string_view line) {
    const std::size_t end = line.find_first_not_of('0');
    if (end == 0)
        return false;
    return end == std::string_view::npos || !std::isxdigit(static_cast<unsigned char>(line[end]));
}

enum class Framing { Partial, Whole };

// `bytes` begin at a chunk-size line (after the first chunk, at the line end of the chunk
// before). Partial: the parser waits for more of them; Whole: it has just read the line, and for
// the last chunk the trailer section that follows it.
error_code check_chunk_header(std::string_view bytes, Framing framing,
                              const ResponseLimits& limits) {
    if (bytes.starts_with(kLineEnd))
        bytes.remove_prefix(kLineEnd.size());
    const std::size_t line_end =
        bytes.substr(0, limits.chunk_line + kLineEnd.size()).find(kLineEnd);
    if (line_end == std::string_view::npos) {
        return bytes.size() >= limits.chunk_line + kLineEnd.size() ? ResponseError::ChunkLineTooLong
                                                                   : error_code();
    }
    if (!is_last_chunk(bytes.substr(0, line_end)))
        return {};
    // The trailer section ends with a blank line; of a partial one, what has come counts.
    const std::string_view trailer = bytes.substr(line_end + kLineEnd.size());
    std::size_t trailer_size = trailer.size();
    if (framing == Framing::Whole) {
        trailer_size =
            trailer.starts_with(kLineEnd) ? kLineEnd.size() : trailer.find("\r\n\r\n") + 4;
    }
    return trailer_size > limits.trailer ? ResponseError::TrailerTooLarge : error_code();
}

}  // namespace

ResponseReader::ResponseReader(ResponseLimits limits, BodyBuffer::Reallocate reallocate)
    : m_limits(limits), m_reallocate(reallocate) {
    start_message();
}

void ResponseReader::ChunkHeaderCheck::operator()(std::uint64_t, boost::beast::string_view,
                                                  error_code& error) const {
    // Without the eager option every put() is one step, so the step began at this line.
    error = check_chunk_header(reader.m_step, Framing::Whole, reader.m_limits);
}

void ResponseReader::start_message() {
    m_parser.reset();
    m_parser.emplace();
    m_parser->get().body() = BodyBuffer(m_reallocate);
    // The head's bound is kept here, over the whole head: Beast's applies only to the part of the
    // head that it has not consumed yet.
    m_parser->header_limit(std::numeric_limits<std::uint32_t>::max());
    m_parser->body_limit(boost::none);  // the package has no size limit
    m_parser->eager(false);
    m_parser->on_chunk_header(m_check_chunk_header);
    m_head_bytes = 0;
    m_start_line_complete = false;
}

Expected<boost::asio::mutable_buffer, error_code> ResponseReader::room(std::size_t size) {
    try {
        return m_buffer.prepare(size);
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    }
    return unexpected(out_of_memory());
}

error_code ResponseReader::take(std::size_t size, ReadGoal goal) {
    m_buffer.commit(size);
    return parse(goal);
}

error_code ResponseReader::parse(ReadGoal goal) {
    try {
        while (!reached(goal)) {
            const std::size_t held_before = m_buffer.size();
            const error_code error = m_parser->is_header_done() ? parse_body() : parse_head();
            if (error)
                return error;
            if (m_buffer.size() == held_before && !reached(goal))
                return {};  // waiting for more bytes
        }
        return {};
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    }
    return out_of_memory();
}

// Makes the start line one that Beast reads; false while too few bytes are held to tell.
bool ResponseReader::complete_start_line() {
    if (m_start_line_complete)
        return true;
    if (m_buffer.size() <= kReasonAt)
        return false;
    if (lacks_reason_phrase({static_cast<const char*>(m_buffer.data().data()), m_buffer.size()})) {
        const std::size_t size = m_buffer.size();
        m_buffer.prepare(1);
        char* data = static_cast<char*>(m_buffer.data().data());
        std::memmove(data + kReasonAt + 1, data + kReasonAt, size - kReasonAt);
        data[kReasonAt] = ' ';
        m_buffer.commit(1);
    }
    m_start_line_complete = true;
    return true;
}

error_code ResponseReader::parse_head() {
    if (!complete_start_line())
        return {};
    const std::size_t allowed = m_limits.head - m_head_bytes;
    const std::size_t shown = std::min(m_buffer.size(), allowed);
    error_code error;
    const std::size_t used =
        m_parser->put(boost::asio::const_buffer(m_buffer.data().data(), shown), error);
    m_buffer.consume(used);
    m_head_bytes += used;
    if (error == beast_http::error::need_more) {
        // Beast has all the head may hold and wants more.
        if (used == 0 && shown == allowed)
            return beast_http::error::header_limit;
        return {};
    }
    if (error)
        return error;
    return m_parser->is_header_done() ? finish_head() : error_code();
}

error_code ResponseReader::finish_head() {
    const unsigned status = m_parser->get().result_int();
    if (status / 100 != 1)
        return {};
    if (status == 101)
        return ResponseError::UnrequestedUpgrade;
    m_interim_answers += 1;
    m_interim_bytes += m_head_bytes;
    if (m_interim_answers > m_limits.interim_answers)
        return ResponseError::TooManyInterimAnswers;
    if (m_interim_bytes > m_limits.interim_bytes)
        return ResponseError::InterimAnswersTooLarge;
    start_message();
    return {};
}

error_code ResponseReader::parse_body() {
    if (m_buffer.size() == 0)
        return {};
    m_step = {static_cast<const char*>(m_buffer.data().data()), m_buffer.size()};
    error_code error;
    const std::size_t used = m_parser->put(m_buffer.data(), error);
    m_buffer.consume(used);
    if (error == beast_http::error::need_more) {
        // A chunk-size line or the trailer section is not whole yet.
        if (used == 0 && m_parser->chunked())
            return check_chunk_header(m_step, Framing::Partial, m_limits);
        return {};
    }
    return error;
}

error_code ResponseReader::take_end() {
    if (!m_parser->is_header_done()) {
        return m_parser->got_some() || m_buffer.size() > 0 ? beast_http::error::partial_message
                                                           : beast_http::error::end_of_stream;
    }
    error_code error;
    m_parser->put_eof(error);
    return error;
}

bool ResponseReader::reached(ReadGoal goal) const {
    return goal == ReadGoal::FinalHead ? m_parser->is_header_done() : m_parser->is_done();
}

bool ResponseReader::body_runs_to_end() const {
    return m_parser->is_header_done() && m_parser->need_eof();
}

}  // namespace velqa::http
