// The value of a Basic authorization header (RFC 7617) for the user name and password written
// in an address: both percent-decoded, joined by ":", in base64.
#pragma once

#include <optional>
#include <string>

#include "url/url.h"

namespace velqa::http {

// "Basic <base64>", or none when the address carries neither user name nor password.
std::optional<std::string> basic_credentials(const url::Url& address);

std::string base64_encode(std::string_view bytes);

}  // namespace velqa::http
