/*
 * Builds a failure line from a description and an error text.
 */
#include "text/failure_line.h"

namespace velqa::text {

std::string failure_line(std::string_view description, std::string_view error_text) {
    std::string line;
    // The 8 extra bytes are the seven of "! \n -> " and the closing line feed.
    line.reserve(description.size() + error_text.size() + 8);
    line.append(description).append("! \n -> ").append(error_text).push_back('\n');
    return line;
}

}  // namespace velqa::text
