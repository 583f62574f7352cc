// Whether the window may close when its close command comes. The shell hands the gate the action
// that ends the event loop; the gate runs it at once when the window may close, or keeps it and
// runs it later, from whichever thread, once the window may. The shell's caller decides which.
#pragma once

#include <functional>

namespace velqa::shell {

using CloseAction = std::function<void()>;
using CloseGate = std::function<void(CloseAction close)>;

}  // namespace velqa::shell
