#include "shelllink/shell_link.h"

#include <algorithm>
#include <string>

namespace velqa::shelllink {
namespace {

ShellLinkError too_large() {
    return ShellLinkError(ShellLinkErrorKind::TooLarge,
                          "the shell link is larger than " +
                              std::to_string(kMaxShellLinkSize / (1024 * 1024)) + " MiB");
}

ShellLinkError read_error(const platform::OsError& error) {
    return ShellLinkError(ShellLinkErrorKind::Read, "cannot read the shell link: " + error.text());
}

}  // namespace

Expected<ShellLink, ShellLinkError> read_shell_link(platform::File& file) {
    const auto size = file.size();
    if (!size)
        return unexpected(read_error(size.error()));
    if (*size > kMaxShellLinkSize)
        return unexpected(too_large());
    // Shortcuts are a few kilobytes; the buffer grows for the rare larger one, up to one byte past
    // the limit, which tells a file that grew while it was read.
    std::vector<std::byte> bytes(16 * 1024);
    std::size_t filled = 0;
    for (;;) {
        if (filled == bytes.size()) {
            if (filled > kMaxShellLinkSize)
                return unexpected(too_large());
            bytes.resize(std::min(bytes.size() * 2, kMaxShellLinkSize + 1));
        }
        const auto got = file.read(std::span(bytes).subspan(filled));
        if (!got)
            return unexpected(read_error(got.error()));
        if (*got == 0)
            break;
        filled += *got;
    }
    bytes.resize(filled);
    return parse_shell_link(bytes);
}

}  // namespace velqa::shelllink
