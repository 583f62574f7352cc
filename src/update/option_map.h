// The parsed command-line values: argument name to its JSON value and occurrence count. The
// map's hashing is seeded anew for each process, so its visiting order is not fixed.
#pragma once

#include <boost/json/value.hpp>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

namespace velqa::update {

struct ArgumentData {
    boost::json::value value;
    std::uint64_t occurrences = 0;
};

// A string hash mixed with a per-process seed drawn from the operating system.
struct SeededStringHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const;
};

using OptionMap = std::unordered_map<std::string, ArgumentData, SeededStringHash, std::equal_to<>>;

}  // namespace velqa::update
