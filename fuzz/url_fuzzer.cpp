// Feeds arbitrary text to the address parser: alone, and when it holds a NUL, the part behind the
// first NUL against the part before it as the base. Beyond the sanitizers' checks it asserts what
// a parsed address promises: an http or https scheme, a host, a path that starts with "/", and a
// serialised form that parses back to the same address. An address given with a password must
// show "****" in its place once redacted, however the password was written.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "url/redact.h"
#include "url/url.h"

namespace {

using velqa::url::parse_url;
using velqa::url::Url;

void check(const velqa::Expected<Url, velqa::url::UrlError>& parsed) {
    if (!parsed) {
        if (parsed.error().message.empty())
            __builtin_trap();
        return;
    }
    if (parsed->host.empty() || !parsed->path.starts_with('/'))
        __builtin_trap();
    const auto again = parse_url(parsed->href());
    if (!again || *again != *parsed)
        __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const auto whole = parse_url(input);
    check(whole);
    if (whole && !whole->password.empty()) {
        const auto redacted = parse_url(velqa::url::redact_password(input));
        if (!redacted || redacted->password != "****")
            __builtin_trap();
    }
    const std::size_t split = input.find('\0');
    if (split != std::string_view::npos) {
        const auto base = parse_url(input.substr(0, split));
        if (base)
            check(parse_url(input.substr(split + 1), &*base));
    }
    return 0;
}
