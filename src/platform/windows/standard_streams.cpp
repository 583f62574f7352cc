#include "platform/standard_streams.h"

namespace velqa::platform {

// A missing standard handle on Windows is null and stays null: a file opened later gets a handle
// of its own, never one of these, and the console writes skip a null handle.
void fill_closed_standard_streams() {}

}  // namespace velqa::platform
