"""A local user who may write the installation folder swaps the new launcher while the update
checks and starts it: a watcher renames its own program over the launcher at a chosen moment
after the extraction wrote it. The program started must be the one whose signature passed, so
the planted program never runs, whenever the rename comes."""

import os
import pathlib
import subprocess
import sys
import textwrap
import unittest

import fixture
from fixture import LAUNCHER, NOBODY, UNINSTALL_KEY

TRIES = 60

# The watcher, run as the other user. It writes its program beside the installation, watches the
# launcher's name, and once the extraction has closed the written launcher it renames the program
# over it at the moment `trigger` names: "close" at the first close of a reader, "event<k>" at
# the k-th open, read or close after the extraction.
WATCHER = textwrap.dedent("""\
    import ctypes, os, struct, sys
    install, planted, marker, trigger = sys.argv[1:5]
    launcher = os.fsencode(%r)
    IN_ACCESS, IN_CLOSE_WRITE, IN_CLOSE_NOWRITE, IN_OPEN = 0x1, 0x8, 0x10, 0x20
    with open(planted, "w") as program:
        program.write("#!/bin/sh\\necho planted > '%%s'\\n" %% marker)
    os.chmod(planted, 0o755)
    libc = ctypes.CDLL(None, use_errno=True)
    fd = libc.inotify_init1(0)
    mask = IN_ACCESS | IN_CLOSE_WRITE | IN_CLOSE_NOWRITE | IN_OPEN
    if fd < 0 or libc.inotify_add_watch(fd, os.fsencode(install), mask) < 0:
        sys.exit("inotify: " + os.strerror(ctypes.get_errno()))
    print("ready", flush=True)
    written, seen = False, 0
    while True:
        data = os.read(fd, 65536)
        offset = 0
        while offset < len(data):
            _, event, _, size = struct.unpack_from("iIII", data, offset)
            name = data[offset + 16:offset + 16 + size].rstrip(b"\\0")
            offset += 16 + size
            if name != launcher:
                continue
            if not written:
                written = bool(event & IN_CLOSE_WRITE)
                continue
            seen += 1
            if trigger == "close" and not event & IN_CLOSE_NOWRITE:
                continue
            if trigger != "close" and seen < int(trigger.removeprefix("event")):
                continue
            os.rename(planted, os.path.join(install, %r))
            print("swapped", flush=True)
            sys.exit(0)
    """) % (LAUNCHER, LAUNCHER)


class LauncherSwap(unittest.TestCase):
    def setUp(self):
        self.box = fixture.Sandbox()
        self.box.reg("add", UNINSTALL_KEY, "/v", "DisplayVersion", "/t", "REG_SZ", "/d", "1.0.0",
                     "/f")
        self.server = fixture.Server({"/pkg.zip": (200, self.box.sample_package())})
        self.as_other_user = os.geteuid() == 0
        # The other user reaches the installations and owns a folder of its own beside them.
        os.chmod(self.box.root, 0o755)
        self.attacker = self.box.root / "attacker"
        self.attacker.mkdir()
        (self.attacker / "watcher.py").write_text(WATCHER)
        self.own(self.attacker)

    def tearDown(self):
        self.server.close()
        self.box.close()

    def own(self, path: pathlib.Path):
        if self.as_other_user:
            os.chown(path, NOBODY, NOBODY)

    def start_watcher(self, install: pathlib.Path, planted: pathlib.Path,
                      marker: pathlib.Path, trigger: str) -> fixture.Started:
        prefix = ["setpriv", f"--reuid={NOBODY}", f"--regid={NOBODY}", "--clear-groups"] \
            if self.as_other_user else []
        watcher = fixture.Started([*prefix, sys.executable, self.attacker / "watcher.py",
                                   install, planted, marker, trigger])
        self.assertTrue(watcher.wait_for("ready\n"), watcher.err)
        return watcher

    def test_a_program_renamed_over_the_launcher_never_runs(self):
        triggers = ["close"] + [f"event{k}" for k in range(1, 10)]
        swapped = 0
        for attempt in range(TRIES):
            trigger = triggers[attempt % len(triggers)]
            with self.subTest(attempt=attempt, trigger=trigger):
                install = self.box.root / f"install-{attempt}"
                install.mkdir()
                fixture.make_installation(install)
                self.own(install)
                planted = self.attacker / f"planted-{attempt}"
                planted_ran = self.attacker / f"planted-ran-{attempt}"
                self.box.marker.unlink(missing_ok=True)
                watcher = self.start_watcher(install, planted, planted_ran, trigger)
                run = self.box.run_update(self.server.url("/pkg.zip"), install=str(install))
                watcher.kill()
                swapped += "swapped\n" in watcher.out
                # One program at most was started, detached; whichever it was leaves its mark.
                if run.returncode == 0:
                    self.assertTrue(fixture.wait_until(
                        lambda: self.box.marker.exists() or planted_ran.exists()))
                self.assertFalse(planted_ran.exists(), run.stdout + run.stderr)
                # Every rename comes after the update opened the launcher, so the signed one
                # always starts.
                self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
                self.assertTrue(run.stdout.endswith("Exit Updater successfully!\n"), run.stdout)
                self.assertTrue(self.box.marker.exists())
        # The race was run, not missed: the watcher renamed its program in (nearly) every try.
        self.assertGreaterEqual(swapped, TRIES * 9 // 10)


if __name__ == "__main__":
    unittest.main()
