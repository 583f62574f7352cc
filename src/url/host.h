// The host of an http or https address as web browsers read it: a bracketed IPv6 address, an
// IPv4 address in any of its number forms (decimal, hexadecimal, octal, fewer than four parts),
// or a domain, percent-decoded, lower-cased and, when it is not ASCII, mapped by UTS #46.
// The result is the host's serialised form; an unusable host gives the reason as text.
#pragma once

#include <string>
#include <string_view>

#include "base/expected.h"

namespace velqa::url {

Expected<std::string, std::string> parse_host(std::string_view input);

}  // namespace velqa::url
