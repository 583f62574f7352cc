// The program's whole configuration, made from constants: no file, registry value or
// environment variable is read.
#pragma once

#include "shell/application_config.h"

namespace velqa::app {

shell::ApplicationConfig application_config();

}  // namespace velqa::app
