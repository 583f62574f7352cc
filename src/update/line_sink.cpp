/*
 * Backs console_lines with one function-local sink, created on first call, that passes every line
 * straight to standard output.
 */
#include "update/line_sink.h"

#include "platform/console.h"

namespace velqa::update {
namespace {

class ConsoleLines final : public LineSink {
  public:
    void write(std::string_view line) override { platform::write_stdout(line); }
};

}  // namespace

LineSink& console_lines() {
    static ConsoleLines console;
    return console;
}

}  // namespace velqa::update
