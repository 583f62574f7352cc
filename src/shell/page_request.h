// A request that a page posts to the shell, read from its JSON text:
// {"cmd":"window","label":"main","action":"center"|"startDragging"|"toggleMaximize"}.
// A request the shell does not answer becomes an error text for the page and changes nothing.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "base/expected.h"
#include "shell/application_config.h"

namespace velqa::shell {

// The window command the text asks for, when it is one of `offered` for the window `label`.
Expected<WindowCommand, std::string> read_page_request(std::string_view json_text,
                                                       std::string_view label,
                                                       std::span<const WindowCommand> offered);

}  // namespace velqa::shell
