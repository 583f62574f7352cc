// Standard output and standard error, one whole line per call: lines written by different threads
// never interleave within a line. Without a usable stream (closed, or a reader that went away)
// the write counts as done and the line is lost, without an error.
#pragma once

#include <string_view>

namespace velqa::platform {

void write_stdout(std::string_view text);
void write_stderr(std::string_view text);

}  // namespace velqa::platform
