// Addresses that carry a password are secrets: every printed form shows the password as "****".
#pragma once

#include <string>
#include <string_view>

namespace velqa::url {

// The address with the password of its user-information part replaced by "****" (the user name
// kept), found where the address parser finds it: behind the scheme's ":" and any slashes and
// backslashes, up to the last "@" before the authority ends at "/", "\\", "?" or "#". Any other
// text is returned unchanged.
std::string redact_password(std::string_view address);

}  // namespace velqa::url
