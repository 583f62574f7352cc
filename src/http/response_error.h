// The client's own reasons for refusing a response, as error codes beside Beast's and Asio's, and
// the error that stands for memory the client cannot have.
#pragma once

#include <type_traits>

#include <boost/system/error_code.hpp>

namespace velqa::http {

enum class ResponseError {
    TooManyInterimAnswers = 1,
    InterimAnswersTooLarge,
    UnrequestedUpgrade,
    ChunkLineTooLong,
    TrailerTooLarge,
};

boost::system::error_code make_error_code(ResponseError error);

// "Cannot allocate memory": what an allocation that failed on the download road becomes.
boost::system::error_code out_of_memory();

}  // namespace velqa::http

template <>
struct boost::system::is_error_code_enum<velqa::http::ResponseError> : std::true_type {};
