// A line sink that keeps what the update's steps write, in order, for tests to compare.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "update/line_sink.h"

namespace velqa::testing {

class RecordingLines final : public update::LineSink {
  public:
    void write(std::string_view line) override { m_messages.emplace_back(line); }

    // Each message as it was written (a failure line is one message over two lines).
    const std::vector<std::string>& messages() const { return m_messages; }

    // Everything written, split at the line breaks, without them.
    std::vector<std::string> lines() const {
        std::vector<std::string> lines;
        for (const std::string& message : m_messages) {
            for (std::size_t start = 0; start < message.size();) {
                const std::size_t end = message.find('\n', start);
                lines.push_back(message.substr(start, end - start));
                start = end == std::string::npos ? message.size() : end + 1;
            }
        }
        return lines;
    }

  private:
    std::vector<std::string> m_messages;
};

}  // namespace velqa::testing
