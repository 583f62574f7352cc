// The web view's data folder: "<local application data>/<identifier>/EBWebView", the layout the
// update task expects of every identifier's folder. Created, with its parents, when missing.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "base/expected.h"

namespace velqa::shell {

Expected<std::filesystem::path, std::string> prepare_web_view_data_folder(
    std::string_view identifier);

}  // namespace velqa::shell
