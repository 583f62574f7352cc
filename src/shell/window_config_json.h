// The window record in its serialised form: a JSON object with the record's 28 keys in
// declaration order ("label", "url", "userAgent", ... "tabbingIdentifier"); an absent setting
// is null.
#pragma once

#include <boost/json/object.hpp>

#include "shell/application_config.h"

namespace velqa::shell {

boost::json::object to_json(const WindowConfig& window);

}  // namespace velqa::shell
