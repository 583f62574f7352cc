"""A private Xvfb server for runs of the windowed program, and the window manager's close command
sent to a window (WM_DELETE_WINDOW, through libX11 itself: no Python binding is installed)."""

import ctypes
import ctypes.util
import os
import subprocess

TITLE = "Velqa Launcher Updater"

_CLIENT_MESSAGE = 33
_NO_EVENT_MASK = 0


class _ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                ("data", ctypes.c_long * 5)]


class _Event(ctypes.Union):
    _fields_ = [("xclient", _ClientMessage), ("pad", ctypes.c_long * 24)]


def _xlib():
    lib = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
    lib.XOpenDisplay.restype = ctypes.c_void_p
    lib.XOpenDisplay.argtypes = [ctypes.c_char_p]
    lib.XInternAtom.restype = ctypes.c_ulong
    lib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    lib.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                               ctypes.POINTER(_Event)]
    lib.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    lib.XCloseDisplay.argtypes = [ctypes.c_void_p]
    return lib


class XServer:
    """Xvfb on a display number it picks itself (-displayfd), with one 1280x1024 screen."""

    def __init__(self):
        read_end, write_end = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24", "-nolisten",
             "tcp", "-noreset"], pass_fds=(write_end,), stderr=subprocess.DEVNULL)
        os.close(write_end)
        number = b""
        while not number.endswith(b"\n"):
            chunk = os.read(read_end, 16)
            if not chunk:
                break
            number += chunk
        os.close(read_end)
        if not number.strip():
            self.process.kill()
            raise RuntimeError("Xvfb named no display")
        self.display = ":" + number.decode().strip()

    def tool(self, *command, timeout=40):
        return subprocess.run(command, env=dict(os.environ, DISPLAY=self.display),
                              capture_output=True, text=True, timeout=timeout)

    def wait_for_window(self, title=TITLE) -> int:
        """The visible top-level window with this title, once it is there; 0 when none comes."""
        found = self.tool("timeout", "30", "xdotool", "search", "--sync", "--onlyvisible",
                          "--name", f"^{title}$")
        return int(found.stdout.split()[0]) if found.stdout.split() else 0

    def windows(self, title=TITLE) -> list:
        """The windows with this title that exist now."""
        return self.tool("xdotool", "search", "--name", f"^{title}$").stdout.split()

    def send_close(self, window: int):
        """Asks the window to close, as a window manager does for the close command."""
        xlib = _xlib()
        display = xlib.XOpenDisplay(self.display.encode())
        if not display:
            raise RuntimeError(f"cannot open {self.display}")
        event = _Event()
        event.xclient.type = _CLIENT_MESSAGE
        event.xclient.window = window
        event.xclient.message_type = xlib.XInternAtom(display, b"WM_PROTOCOLS", 0)
        event.xclient.format = 32
        event.xclient.data[0] = xlib.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
        event.xclient.data[1] = 0  # CurrentTime
        xlib.XSendEvent(display, window, 0, _NO_EVENT_MASK, ctypes.byref(event))
        xlib.XSync(display, 0)
        xlib.XCloseDisplay(display)

    def close(self):
        self.process.terminate()
        self.process.wait(timeout=10)
