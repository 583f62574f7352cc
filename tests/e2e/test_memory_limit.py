"""The download under an address-space limit (prlimit --as), with a body larger than the limit:
announced by Content-Length, chunked, and delimited by the connection's end. Each run ends with
the body error and exit code 1, its peak memory below the limit, and leaves an empty package
file. The limit is the program's own need, measured first, with room for a body of 512 MiB; the
sanitizer build's shadow memory fits under no such limit, so this runs in the optimised build."""

import os
import subprocess
import sys
import threading
import time
import unittest

import fixture

BODY_ROOM = 512 << 20
BLOCK = b"\x5a" * (1 << 20)


def endless(handler, head_fields, frame=lambda block: block):
    """Sends a 200 head with the given fields, then blocks of the body until the client goes."""
    handler.send_response_only(200)
    for name, value in head_fields:
        handler.send_header(name, value)
    handler.end_headers()
    try:
        while True:
            handler.wfile.write(frame(BLOCK))
    except OSError:
        pass  # the client has given up
    handler.close_connection = True


def holding(handler):
    """Sends the head of a large body and waits: the program is then at its size before the body."""
    handler.send_response_only(200)
    handler.send_header("Content-Length", str(BODY_ROOM))
    handler.end_headers()
    handler.wfile.flush()
    handler.connection.settimeout(30)
    try:
        handler.connection.recv(1)
    except OSError:
        pass
    handler.close_connection = True


BODIES = {
    "/content-length.zip": lambda h: endless(h, [("Content-Length", str(1 << 40))]),
    "/chunked.zip": lambda h: endless(h, [("Transfer-Encoding", "chunked")],
                                      lambda block: b"%x\r\n%s\r\n" % (len(block), block)),
    "/until-close.zip": lambda h: endless(h, [("Connection", "close")]),
}


class MemoryLimit(unittest.TestCase):
    def setUp(self):
        self.box = fixture.Sandbox()
        self.server = fixture.Server(dict(BODIES, **{"/hold.zip": holding}))

    def tearDown(self):
        self.server.close()
        self.box.close()

    def start(self, path, prefix=()):
        return subprocess.Popen([*prefix, fixture.BIN_DIR / "velqa-update", str(self.box.install),
                                 self.server.url(path), "2.0.0", "abc"], env=self.box.env,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)

    def program_size(self) -> int:
        """The program's peak address space once the head of its download is in."""
        update = self.start("/hold.zip")
        try:
            status = f"/proc/{update.pid}/status"
            self.assertTrue(fixture.wait_until(
                lambda: any(p.name.startswith(".velqa-launcher-update-") and any(p.iterdir())
                            for p in self.box.tmp.iterdir())), "the package file never appeared")
            time.sleep(0.2)
            with open(status, encoding="ascii") as lines:
                peak = next(line for line in lines if line.startswith("VmPeak:"))
            return int(peak.split()[1]) * 1024
        finally:
            update.kill()
            update.communicate()
            for folder in self.box.temporary_directories():
                for file in folder.iterdir():
                    file.unlink()
                folder.rmdir()

    def run_limited(self, path, limit):
        """Runs the update under the limit: exit code, output, error output, peak memory, time."""
        started = time.monotonic()
        update = self.start(path, ["prlimit", f"--as={limit}", "--"])
        watchdog = threading.Timer(120, update.kill)
        watchdog.start()
        try:
            _, status, usage = os.wait4(update.pid, 0)
        finally:
            watchdog.cancel()
        update.returncode = os.waitstatus_to_exitcode(status)
        out, err = update.stdout.read(), update.stderr.read()
        update.stdout.close()
        update.stderr.close()
        return update.returncode, out, err, usage.ru_maxrss * 1024, time.monotonic() - started

    def test_a_body_larger_than_memory_is_a_body_error(self):
        limit = self.program_size() + BODY_ROOM
        for path in BODIES:
            with self.subTest(path):
                code, out, err, peak, seconds = self.run_limited(path, limit)
                print(f"{path}: exit {code} after {seconds:.1f} s, peak {peak >> 20} MiB of "
                      f"{limit >> 20} MiB", file=sys.stderr)
                url = self.server.url(path)
                self.assertEqual(code, 1, out + err)
                self.assertIn(f"Failed executing download! \n -> request or response body error "
                              f"for url ({url}): Cannot allocate memory\n", out)
                self.assertEqual(err, "Update task ended: the package was not downloaded\n")
                self.assertLess(peak, limit)
                [temp] = self.box.temporary_directories()
                package = temp / path.lstrip("/")
                self.assertEqual(package.read_bytes(), b"")
                package.unlink()
                temp.rmdir()


if __name__ == "__main__":
    unittest.main()
