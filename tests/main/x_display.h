// Test helpers for the real window: a private Xvfb server and the X tools run against it.
#pragma once

#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

#include "support/child_process.h"

namespace velqa::testing {

class XServer {
  public:
    // Starts Xvfb on a free display with one 1280×1024 screen.
    XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    const std::string& display() const { return m_display; }

    // Runs an X tool (xprop, xwininfo, xdotool) against this server; its standard output.
    std::string tool(const std::vector<std::string>& command) const;

    // The visible top-level window with this title, waiting for it to appear; 0 when none.
    unsigned long wait_for_window(const std::string& title) const;

    // Asks the window to close the way a window manager does (WM_DELETE_WINDOW).
    void send_close(unsigned long window) const;

    // Tells clients, as a window manager does for its panels, that a strip of this height at the
    // top of the screen is taken (_NET_WORKAREA on the root window, announced in _NET_SUPPORTED
    // with a _NET_SUPPORTING_WM_CHECK window); zero takes the properties away again.
    void reserve_top_strip(int height) const;

  private:
    ChildProcess m_process;
    std::string m_display;
};

// A value from xwininfo's output, such as "Absolute upper-left X".
int xwininfo_number(const std::string& output, const std::string& label);

}  // namespace velqa::testing
