/*
 * Gives ResponseError its own Boost error category, so make_error_code turns each value into a
 * code with a fixed message. Together with the header's is_error_code_enum specialization, this
 * lets a ResponseError be returned wherever an error_code is expected.
 */
#include "http/response_error.h"

#include <string>

#include <boost/system/errc.hpp>

namespace velqa::http {
namespace {

class ResponseErrorCategory final : public boost::system::error_category {
  public:
    const char* name() const noexcept override { return "velqa.http.response"; }

    std::string message(int value) const override {
        switch (static_cast<ResponseError>(value)) {
            case ResponseError::TooManyInterimAnswers:
                return "too many interim responses";
            case ResponseError::InterimAnswersTooLarge:
                return "interim responses too large";
            case ResponseError::UnrequestedUpgrade:
                return "switching protocols without an upgrade request";
            case ResponseError::ChunkLineTooLong:
                return "chunk size line too long";
            case ResponseError::TrailerTooLarge:
                return "trailer section too large";
        }
        // Values outside the enum, such as 0 or 6, reach this text.
        return "unknown response error";
    }
};

// Categories compare by identity, so every code made here refers to this single object.
const ResponseErrorCategory kCategory;

}  // namespace

boost::system::error_code make_error_code(ResponseError error) {
    return {static_cast<int>(error), kCategory};
}

boost::system::error_code out_of_memory() {
    // The code uses Boost's generic category, so callers can compare it against
    // errc::not_enough_memory.
    return boost::system::errc::make_error_code(boost::system::errc::not_enough_memory);
}

}  // namespace velqa::http
