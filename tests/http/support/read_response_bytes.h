// Reads one answer from given bytes as the client reads it from a connection: reads of the sizes
// that `next_size` picks, first to the final head, then to the end, and the connection's end once
// the bytes run out. Shared by the reader's tests and its fuzz target.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

#include <boost/system/error_code.hpp>

#include "http/response_reader.h"

namespace velqa::testing {

struct ReadOutcome {
    boost::system::error_code error;
    unsigned status = 0;
    std::string body;

    bool operator==(const ReadOutcome& other) const {
        return error == other.error && status == other.status && body == other.body;
    }
};

struct ReadTrace {
    std::size_t most_held = 0;      // unparsed bytes held after a read, beyond those it brought
    bool ended_unfinished = false;  // the end came without an error and without a whole answer
};

template <class NextSize>
ReadOutcome read_response_bytes(http::ResponseReader& reader, std::string_view bytes,
                                NextSize next_size, ReadTrace& trace) {
    using http::ReadGoal;
    const auto failed = [](boost::system::error_code error) {
        ReadOutcome outcome;
        outcome.error = error;
        return outcome;
    };
    ReadGoal goal = ReadGoal::FinalHead;
    std::size_t at = 0;
    while (!reader.reached(ReadGoal::End)) {
        if (reader.reached(goal)) {
            goal = ReadGoal::End;
            if (auto error = reader.parse(goal))
                return failed(error);
            continue;
        }
        if (at == bytes.size()) {
            if (auto error = reader.take_end())
                return failed(error);
            trace.ended_unfinished = !reader.reached(ReadGoal::End);
            if (trace.ended_unfinished)
                return failed({});
            break;
        }
        const std::size_t size = std::min<std::size_t>(next_size(), bytes.size() - at);
        auto room = reader.room(size);
        if (!room)
            return failed(room.error());
        std::memcpy(room->data(), bytes.data() + at, size);
        at += size;
        if (auto error = reader.take(size, goal))
            return failed(error);
        trace.most_held = std::max(trace.most_held, reader.held() - std::min(reader.held(), size));
    }
    ReadOutcome outcome;
    outcome.status = reader.head().result_int();
    outcome.body = std::string(reader.release_body().view());
    return outcome;
}

}  // namespace velqa::testing
