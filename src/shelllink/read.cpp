#include "shelllink/shell_link.h"

namespace velqa::shelllink {

Expected<ShellLink, ShellLinkError> read_shell_link(platform::File& file) {
    // Shortcuts are a few kilobytes; the buffer grows for the rare larger one.
    std::vector<std::byte> bytes(16 * 1024);
    std::size_t filled = 0;
    for (;;) {
        if (filled == bytes.size())
            bytes.resize(bytes.size() * 2);
        const auto got = file.read(std::span(bytes).subspan(filled));
        if (!got) {
            return unexpected(ShellLinkError(ShellLinkErrorKind::Read,
                                             "cannot read the shell link: " + got.error().text()));
        }
        if (*got == 0)
            break;
        filled += *got;
    }
    bytes.resize(filled);
    return parse_shell_link(bytes);
}

}  // namespace velqa::shelllink
