// The default window icon: 32 × 32 pixels, RGBA, 4,096 bytes, kept inside the program. An amber
// (#f59e0b) disc with a flame cut out of it.
#pragma once

#include "shell/application_config.h"

namespace velqa::app {

shell::RgbaIcon default_window_icon();

}  // namespace velqa::app
