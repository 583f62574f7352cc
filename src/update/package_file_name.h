// The name under which a downloaded package is saved: the last segment of the final address's
// path as it stands, percent-escapes kept. "tmp.bin" when that segment is empty, or when it
// begins with a drive designation (a letter and a colon), so the file stays inside its folder.
#pragma once

#include <string>

#include "url/url.h"

namespace velqa::update {

std::string package_file_name(const url::Url& final_address);

}  // namespace velqa::update
