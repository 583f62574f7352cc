// From a request's address to the store's key. `request_path` takes a whole address
// ("kiosk://localhost/a/b?x") or only its path ("/a/b#y") and yields the path as the shell names
// it: up to the first "?" or "#", one trailing "/" dropped, percent escapes decoded, without its
// leading "/", and "index.html" when nothing is left. `asset_key` turns such a path into the key:
// a leading "/" and "/" between the parts, where "/" and "\" both separate parts.
#pragma once

#include <string>
#include <string_view>

namespace velqa::assets {

std::string request_path(std::string_view address);

std::string asset_key(std::string_view path);

}  // namespace velqa::assets
