// Feeds arbitrary bytes to the shell-link parser. Beyond the sanitizers' checks it asserts what a
// successful parse promises: each field the flags announce is there, and every text is UTF-8.
#include <cstddef>
#include <cstdint>
#include <span>

#include "shelllink/shell_link.h"
#include "text/utf8.h"

namespace {

using velqa::shelllink::ShellLink;

void check_field(const ShellLink& link, std::uint32_t flag,
                 const std::optional<std::string>& field) {
    if (((link.header.link_flags & flag) != 0) != field.has_value())
        __builtin_trap();
    if (field && !velqa::text::is_valid_utf8(*field))
        __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace sl = velqa::shelllink;
    const auto link = sl::parse_shell_link(std::as_bytes(std::span(data, size)));
    if (!link) {
        if (link.error().text().empty())
            __builtin_trap();
        return 0;
    }
    check_field(*link, sl::kHasName, link->name);
    check_field(*link, sl::kHasRelativePath, link->relative_path);
    check_field(*link, sl::kHasWorkingDir, link->working_dir);
    check_field(*link, sl::kHasArguments, link->arguments);
    check_field(*link, sl::kHasIconLocation, link->icon_location);
    if (((link->header.link_flags & sl::kHasLinkTargetIdList) != 0) != link->id_list.has_value()) {
        __builtin_trap();
    }
    if (((link->header.link_flags & sl::kHasLinkInfo) != 0) != link->link_info.has_value()) {
        __builtin_trap();
    }
    return 0;
}
