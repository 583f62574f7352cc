// Addresses that carry a password are secrets: every printed form shows the password as "****".
#pragma once

#include <string>
#include <string_view>

namespace velqa::url {

// The address with the password of its user-information part replaced by "****" (the user name
// kept); any other text is returned unchanged.
std::string redact_password(std::string_view address);

}  // namespace velqa::url
