// The line a step prints for a failure that it passes over.
#pragma once

#include <string>
#include <string_view>

namespace velqa::text {

// "<description>! \n -> <error text>\n"
std::string failure_line(std::string_view description, std::string_view error_text);

}  // namespace velqa::text
