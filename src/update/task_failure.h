// A condition the update task cannot go on from. The step that meets it returns it; the task
// ends there and its message goes to standard error, while the process and its window go on.
#pragma once

#include <string>

#include "base/expected.h"

namespace velqa::update {

class TaskFailure {
  public:
    explicit TaskFailure(std::string message) : m_message(std::move(message)) {}
    const std::string& message() const { return m_message; }

  private:
    std::string m_message;
};

template <typename T>
using TaskResult = Expected<T, TaskFailure>;

}  // namespace velqa::update
