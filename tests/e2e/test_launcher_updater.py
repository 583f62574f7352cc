"""The whole road through the windowed program on a private Xvfb: a complete update, and the
roads on which the update task ends and the window stays until it is closed."""

import os
import pathlib
import shutil
import threading
import time
import unittest

import fixture
import xserver
from fixture import LAUNCHER

PROGRAM = "velqa-launcher-updater"
NOBODY = 65534
HELD = "Update task ended: "


class WindowTest(unittest.TestCase):
    """Sandboxes, servers and runs of the program on one Xvfb per test class."""

    @classmethod
    def setUpClass(cls):
        cls.x = xserver.XServer()

    @classmethod
    def tearDownClass(cls):
        cls.x.close()

    def setUp(self):
        self.boxes, self.servers, self.programs = [], [], []

    def tearDown(self):
        for program in self.programs:
            program.kill()
        for server in self.servers:
            server.close()
        for box in self.boxes:
            box.close()

    def sandbox(self):
        box = fixture.Sandbox()
        box.make_installation()
        box.reg("add", fixture.UNINSTALL_KEY, "/v", "DisplayVersion", "/t", "REG_SZ", "/d",
                "1.0.0", "/f")
        (box.root / "home").mkdir()
        box.env.update(DISPLAY=self.x.display, WAYLAND_DISPLAY="", HOME=str(box.root / "home"),
                       XDG_CACHE_HOME=str(box.root / "home" / "cache"), NO_AT_BRIDGE="1")
        self.boxes.append(box)
        return box

    def serve(self, routes):
        server = fixture.Server(routes)
        self.servers.append(server)
        return server

    def start(self, box, arguments, user=None):
        program = fixture.BIN_DIR / PROGRAM
        prefix = []
        if user is not None:
            # A copy inside the sandbox, which the user can reach wherever the build lies.
            copy = box.root / PROGRAM
            shutil.copy(program, copy)
            os.chown(copy, user, user)
            program = copy
            prefix = ["setpriv", f"--reuid={user}", f"--regid={user}", "--clear-groups", "--"]
        started = fixture.Started([*prefix, program, *arguments], env=box.env)
        self.programs.append(started)
        return started

    def close_window(self, program):
        """The window is still there with the process; the close command ends both with 0."""
        window = self.x.wait_for_window()
        self.assertNotEqual(window, 0, program.out + program.err)
        self.assertTrue(program.running())
        self.x.send_close(window)
        self.assertEqual(program.wait(), 0, program.err)
        self.assertEqual(self.x.windows(), [])

    def assert_parameter_line(self, line, values):
        self.assertTrue(line.startswith("Kiosk Parameters: Matches { args: {"), line)
        self.assertTrue(line.endswith("}, subcommand: None }"), line)
        for name, value in values.items():
            self.assertIn(f'"{name}": ArgData {{ value: String("{value}"), occurrences: 1 }}',
                          line)



class WholeRoad(WindowTest):
    def test_a_complete_update_ends_the_process_with_its_window(self):
        box = self.sandbox()
        server = self.serve({"/files/pkg.zip": (200, box.sample_package())})
        url = server.url("/files/pkg.zip")
        program = self.start(box, [str(box.install), url, "2.0.0", "abc"])
        self.assertTrue(program.wait_for("Exit Updater successfully!\n"), program.out)
        self.assertEqual(program.wait(), 0, program.err)
        self.assertEqual(self.x.windows(), [])

        lines = program.out.splitlines()
        self.assert_parameter_line(lines[0], {"local-path": box.install, "download-path": url,
                                              "new-version": "2.0.0", "launcher-pid": "abc"})
        temp = box.assert_complete_run(self, lines[1:], url)
        self.assertFalse(pathlib.Path(temp).exists())
        box.assert_replaced(self)
        self.assertIn("REG_SZ    2.0.0", box.display_version())
        self.assertTrue(fixture.wait_until(box.marker.exists))
        self.assertEqual(box.marker.read_text(), "started\n")
        self.assertEqual(program.err, "")

    def test_failure_roads_keep_the_window_until_it_is_closed(self):
        def outside(box):
            return box.root / "outside.txt"

        cases = {
            # The match fails on the fifth value: no task, so nothing is cleaned or fetched.
            "surplus argument": dict(
                arguments=lambda box, url: [str(box.install), url, "2.0.0", "abc", "surplus"],
                ended="For more information try --help\n\n", stream="out",
                out=["Failed catching args! \n -> failed to execute API: failed to parse CLI "
                     "arguments: error: Found argument 'surplus' which wasn't expected"],
                absent=["Running remove web view", "Local Path"], requests=0, files="untouched"),
            "missing launcher-pid": dict(
                arguments=lambda box, url: [str(box.install), url, "2.0.0"],
                ended=HELD + "the argument launcher-pid has no text value\n",
                out=['"launcher-pid": ArgData { value: Bool(false), occurrences: 0 }',
                     'Running remove web view directory for dir name: "velqa.launcher.production"'],
                absent=["Local Path"], requests=0, files="untouched"),
            "unreachable package": dict(
                arguments=lambda box, url: [str(box.install), "http://127.0.0.1:9/pkg.zip",
                                            "2.0.0", "abc"],
                ended=HELD + "the package was not downloaded\n",
                out=["Failed executing download! \n -> error sending request for url "
                     "(http://127.0.0.1:9/pkg.zip)"],
                absent=["Start extraction"], files="untouched", temporary=[]),
            "error page": dict(
                route=lambda box: (500, b"<html>server error</html>"),
                ended=" is no readable ZIP archive: ",
                out=["Download successful: "], absent=["Start extraction"], files="untouched",
                temporary=["pkg.zip"]),
            # The climbing entry stops the extraction: the launcher behind it is not written, so
            # the run goes on to the uninstall entry and ends at the missing launcher's check.
            "path-climbing entry": dict(
                route=lambda box: (200, fixture.make_package({
                    "_up_/res/new.dat": b"new", "../outside.txt": b"escaped",
                    LAUNCHER: box.signed_launcher(), "after.txt": b"after"})),
                ended=" failed the code-signature check: ",
                out=["Failed extracting files! \n -> invalid Zip archive: Invalid file path\n"
                     "Removed temp directory successfully!\n",
                     "Updated registry successfully! New Version: 2.0.0\n"],
                files="climbing", version="2.0.0"),
            # The store's keys belong to root; everything else is the user's.
            "no write access to the uninstall entry": dict(
                user=NOBODY,
                ended=" with full access: Permission denied (os error 13)\n",
                out=["Extraction successfully!\n", "old_version: 1.0.0\n"],
                absent=["Start new launcher"], files="replaced"),
            # Would hold the task for ever when opened like a file.
            "a FIFO as the uninstall shortcut": dict(
                plant=lambda box: os.mkfifo(box.install / fixture.SHORTCUT),
                ended='Uninstall Velqa Launcher.lnk": Invalid argument (os error 22)\n',
                out=["Removed temp directory successfully!\n"], absent=["launcher GUID"],
                files="replaced"),
            "untrusted launcher": dict(
                route=lambda box: (200, box.sample_package(extra={LAUNCHER: untrusted(box)})),
                ended=" failed the code-signature check: ",
                out=["Updated registry successfully! New Version: 2.0.0\n"],
                files="replaced", version="2.0.0"),
        }
        for name, case in cases.items():
            with self.subTest(name):
                box = self.sandbox()
                route = case.get("route", lambda box: (200, box.sample_package()))
                server = self.serve({"/pkg.zip": route(box)})
                url = server.url("/pkg.zip")
                arguments = case.get("arguments", lambda box, url: [str(box.install), url,
                                                                     "2.0.0", "abc"])
                if "plant" in case:
                    (box.install / fixture.SHORTCUT).unlink()
                    case["plant"](box)
                if case.get("user") is not None:
                    if os.geteuid() != 0:
                        self.skipTest("needs root to run the program as another user")
                    box.hand_to(case["user"], registry=False)
                program = self.start(box, arguments(box, url), user=case.get("user"))
                stream = case.get("stream", "err")
                self.assertTrue(program.wait_for(case["ended"], stream),
                                program.out + program.err)
                self.close_window(program)

                for text in case["out"]:
                    self.assertIn(text, program.out)
                for text in case.get("absent", []):
                    self.assertNotIn(text, program.out)
                if stream == "err":
                    self.assertEqual(program.err.count("\n"), 1, program.err)
                    self.assertTrue(program.err.startswith(HELD), program.err)
                if "requests" in case:
                    self.assertEqual(len(server.requests), case["requests"])
                if case["files"] == "untouched":
                    box.assert_untouched(self)
                elif case["files"] == "replaced":
                    box.assert_replaced(self)
                else:
                    self.assertEqual((box.install / "_up_" / "res" / "new.dat").read_bytes(),
                                     b"new")
                    self.assertFalse((box.install / LAUNCHER).exists())
                    self.assertFalse((box.install / "after.txt").exists())
                    self.assertFalse(outside(box).exists())
                    self.assertEqual(sorted(p.name for p in box.root.iterdir()),
                                     ["appdata", "ca", "home", "install", "new-launcher",
                                      "platform", "tmp"])
                if "temporary" in case:
                    [temp] = box.temporary_directories()
                    self.assertEqual(sorted(p.name for p in temp.iterdir()), case["temporary"])
                self.assertIn(f"REG_SZ    {case.get('version', '1.0.0')}", box.display_version())
                self.assertFalse(box.marker.exists())


class CloseCommand(WindowTest):
    """The window's close command while the update works."""

    def test_during_the_download_the_process_ends_at_once(self):
        box = self.sandbox()
        reached, go_on = threading.Event(), threading.Event()
        self.addCleanup(go_on.set)
        server = self.serve({"/pkg.zip": fixture.paused_body(box.sample_package(), reached,
                                                             go_on)})
        program = self.start(box, [str(box.install), server.url("/pkg.zip"), "2.0.0", "abc"])
        self.assertTrue(reached.wait(60), program.out + program.err)
        self.assertTrue(program.wait_for("Download location: "), program.out)
        self.close_window(program)

        self.assertNotIn("Download successful", program.out)
        self.assertEqual(program.err, "")
        box.assert_untouched(self)
        [temp] = box.temporary_directories()
        self.assertEqual((temp / "pkg.zip").read_bytes(), b"")
        self.assertIn("REG_SZ    1.0.0", box.display_version())

    def test_during_the_replacement_it_is_held_back_until_the_extraction_ends(self):
        box = self.sandbox()
        # Without the shortcut the run ends after the replacement and the window would stay:
        # only the held-back close can end the process then.
        (box.install / fixture.SHORTCUT).unlink()
        # The extraction waits at this entry until the test reads it.
        fifo = fixture.Fifo(box.install / "slow.bin")
        self.addCleanup(fifo.close)
        package = box.sample_package(extra={"slow.bin": bytes(1 << 20), "after.txt": b"after"})
        server = self.serve({"/pkg.zip": (200, package)})
        program = self.start(box, [str(box.install), server.url("/pkg.zip"), "2.0.0", "abc"])
        self.assertTrue(program.wait_for("Start extraction\n"), program.out + program.err)
        window = self.x.wait_for_window()
        self.assertNotEqual(window, 0)
        self.x.send_close(window)
        # Ample time for a close that was not held back to end the process.
        time.sleep(1)
        self.assertTrue(program.running())
        self.assertNotIn("Extraction successfully!", program.out)

        fifo.open_reading()
        self.assertEqual(fifo.drain(), 1 << 20)
        self.assertEqual(program.wait(), 0, program.err)
        self.assertIn("Start extraction\nExtraction successfully!\n", program.out)
        self.assertEqual(self.x.windows(), [])
        box.assert_replaced(self)
        self.assertEqual((box.install / "after.txt").read_bytes(), b"after")
        self.assertIn("REG_SZ    1.0.0", box.display_version())
        self.assertFalse(box.marker.exists())


def untrusted(box) -> bytes:
    """A launcher signed by an authority the run does not trust."""
    other = fixture.CertificateAuthority(box.root / "ca" / "other", "Untrusted Root")
    launcher = box.root / "ca" / "untrusted-launcher"
    launcher.write_bytes(fixture.launcher_script(box.marker))
    other.sign(launcher)
    return launcher.read_bytes()


if __name__ == "__main__":
    unittest.main()
