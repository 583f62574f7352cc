// The page-to-shell channel: every message the bridge posts is read as a window request and
// answered, with nothing on success and an error text for a request the shell does not serve.
#pragma once

#include <webkit2/webkit2.h>

#include <string>
#include <vector>

#include "shell/application_config.h"
#include "shell/gtk/window_actions.h"

namespace velqa::shell::gtk {

void answer_page_requests(WebKitUserContentManager* content, std::string label,
                          std::vector<WindowCommand> offered, WindowActions& actions);

}  // namespace velqa::shell::gtk
