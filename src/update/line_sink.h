// Where the update's steps write their progress and failure lines: one whole message per call,
// exactly as it is to appear. The programs hand the steps the console; tests hand them a sink
// that records the lines. A sink outlives every step it is handed to.
#pragma once

#include <string_view>

namespace velqa::update {

class LineSink {
  public:
    virtual void write(std::string_view line) = 0;

  protected:
    ~LineSink() = default;
};

// Standard output, each line written as one message (see platform/console.h).
LineSink& console_lines();

}  // namespace velqa::update
