// Percent-encoding as web browsers apply it to the parts of an address: every byte of the given
// set, and every byte outside printable ASCII, becomes "%XX" (upper-case hex); a "%" is left as
// it stands. Decoding turns each "%XX" into its byte and leaves any other "%" unchanged.
#pragma once

#include <string>
#include <string_view>

namespace velqa::url {

enum class EncodeSet {
    Fragment,  // C0 controls, space, " < > `
    Query,     // C0 controls, space, " # < > '
    Path,      // the query set without ', with ? ` { }
    Userinfo,  // the path set with / : ; = @ [ \ ] ^ |
};

std::string percent_encode(std::string_view text, EncodeSet set);

std::string percent_decode(std::string_view text);

}  // namespace velqa::url
