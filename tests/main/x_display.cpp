/*
 * Runs a private Xvfb server for tests and drives it. The constructor starts Xvfb and learns its
 * display number. tool runs command-line X programs with DISPLAY set to that display, while
 * send_close and reserve_top_strip each open a short Xlib connection of their own for every call.
 * The ChildProcess member keeps Xvfb running for the object's lifetime, and every method relies on
 * m_display, which is set once in the constructor. xwininfo_number parses a labelled number out of
 * text that a tool call returned.
 */
#include "x_display.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <thread>

namespace velqa::testing {

XServer::XServer()
    // Xvfb names its display on standard output; ended with SIGTERM, it removes its lock file
    // and socket.
    : m_process("Xvfb",
                {"-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-noreset"},
                ChildOptions{.end_signal = SIGTERM}) {
    // With -displayfd 1, Xvfb picks the display itself and writes its number and a newline to
    // standard output. If that line never comes, the server cannot be reached, so construction
    // fails.
    if (!m_process.wait_for_output("\n"))
        throw std::runtime_error("Xvfb named no display");
    const std::string output = m_process.output();
    // Only the text before the first newline is the number, so output "99\n" gives ":99".
    m_display = ":" + output.substr(0, output.find('\n'));
}

std::string XServer::tool(const std::vector<std::string>& command) const {
    // command.front() is the program and the rest are its arguments. command must hold at least
    // one element, because front() and begin() + 1 assume it.
    std::vector<std::string> arguments(command.begin() + 1, command.end());
    // Only standard output is returned, so a tool that fails reads as whatever it printed, often
    // nothing.
    return run_program(command.front(), arguments, {.environment = {{"DISPLAY", m_display}}}).out;
}

unsigned long XServer::wait_for_window(const std::string& title) const {
    // A search ends early, finding nothing, when a window it walks past is destroyed under it
    // (a starting program makes and drops windows of its own): search again until the deadline.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    do {
        // timeout 5 bounds each --sync search, which otherwise waits until a match exists. The
        // title is anchored with ^ and $ so that only the whole name matches.
        const std::string found = tool({"timeout", "5", "xdotool", "search", "--sync",
                                        "--onlyvisible", "--name", "^" + title + "$"});
        if (!found.empty())
            return std::stoul(found);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    } while (std::chrono::steady_clock::now() < deadline);
    // 0 means no window matched within about 30 seconds.
    return 0;
}

void XServer::send_close(unsigned long window) const {
    // Each call opens its own connection and syncs before closing it, so the event has reached the
    // server when the call returns.
    Display* display = XOpenDisplay(m_display.c_str());
    if (!display)
        throw std::runtime_error("cannot open " + m_display);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    // A client that lists WM_DELETE_WINDOW in its WM_PROTOCOLS treats this message as a request to
    // close.
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // An empty event mask with propagate False delivers the event to the client that created the
    // window.
    XSendEvent(display, window, False, NoEventMask, &event);
    XSync(display, False);
    XCloseDisplay(display);
}

void XServer::reserve_top_strip(int height) const {
    Display* display = XOpenDisplay(m_display.c_str());
    if (!display)
        throw std::runtime_error("cannot open " + m_display);
    const Window root = DefaultRootWindow(display);
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    const Atom supported = XInternAtom(display, "_NET_SUPPORTED", False);
    const Atom work_area = XInternAtom(display, "_NET_WORKAREA", False);
    // Zero deletes all three properties, so clients again see no window manager.
    if (height == 0) {
        for (const Atom property : {check, supported, work_area})
            XDeleteProperty(display, root, property);
    } else {
        // The root window serves as its own check window: its property names itself.
        const long root_id = static_cast<long>(root);
        const long supported_atoms[] = {static_cast<long>(work_area)};
        // The work area is x, y, width and height. For height 30 on the 1280×1024 screen it is {0,
        // 30, 1280, 994}.
        const long area[] = {0, height, DisplayWidth(display, 0),
                             DisplayHeight(display, 0) - height};
        const auto set = [&](Atom property, Atom type, const long* values, int count) {
            // Format 32 data is handed to Xlib as an array of long, which is why the values are
            // declared long.
            XChangeProperty(display, root, property, type, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(values), count);
        };
        set(check, XA_WINDOW, &root_id, 1);
        set(supported, XA_ATOM, supported_atoms, 1);
        set(work_area, XA_CARDINAL, area, 4);
    }
    // Syncing makes sure the properties are set before the call returns.
    XSync(display, False);
    XCloseDisplay(display);
}

// Finds the first occurrence of the label followed by a colon and parses the integer after it.
// stoi skips the leading spaces, so "  Width: 640" with label "Width" gives 640. A missing label
// gives -1, and text after the colon that is not a number makes stoi throw.
int xwininfo_number(const std::string& output, const std::string& label) {
    const std::size_t at = output.find(label + ":");
    if (at == std::string::npos)
        return -1;
    return std::stoi(output.substr(at + label.size() + 1));
}

}  // namespace velqa::testing
