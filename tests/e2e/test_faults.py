"""Faults along the update road through velqa-update: a full disk, a connection that breaks off,
a kill in the middle of the extraction, an old launcher that is still running, and a live old
launcher that is ended (inside a PID namespace of its own)."""

import os
import pathlib
import shutil
import signal
import subprocess
import textwrap
import unittest

import fixture
from fixture import LAUNCHER, UNINSTALL_KEY

NOBODY = 65534


class Faults(unittest.TestCase):
    def setUp(self):
        self.box = fixture.Sandbox()
        self.server = None
        self.cleanups = []

    def tearDown(self):
        for cleanup in reversed(self.cleanups):
            cleanup()
        if self.server:
            self.server.close()
        self.box.close()

    def prepare(self, box=None):
        box = box or self.box
        box.make_installation()
        box.reg("add", UNINSTALL_KEY, "/v", "DisplayVersion", "/t", "REG_SZ", "/d", "1.0.0",
                     "/f")

    def serve(self, route):
        self.server = fixture.Server({"/pkg.zip": route})
        return self.server.url("/pkg.zip")

    def program_for_others(self):
        """A copy of velqa-update in the sandbox, which another user can run wherever the build
        folder lies."""
        program = self.box.root / "velqa-update"
        shutil.copy(fixture.BIN_DIR / "velqa-update", program)
        return program

    def start_update(self, url, pid="abc"):
        started = fixture.Started([fixture.BIN_DIR / "velqa-update", str(self.box.install), url,
                                   "2.0.0", pid], env=self.box.env)
        self.cleanups.append(started.kill)
        return started

    def test_a_full_disk_stops_the_extraction_and_the_run_goes_on(self):
        mounted = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=1m,mode=0755", "tmpfs",
                                  str(self.box.install)], capture_output=True, text=True)
        if mounted.returncode != 0:
            self.skipTest("a tmpfs cannot be mounted here: " + mounted.stderr.strip())
        self.cleanups.append(lambda: subprocess.run(["umount", "-l", str(self.box.install)]))
        self.prepare()
        package = fixture.make_package({
            "_up_/res/new.dat": b"new", "shared.txt": b"new", LAUNCHER: self.box.signed_launcher(),
            "big.bin": os.urandom(2 << 20), "after.txt": b"after"})
        run = self.box.run_update(self.serve((200, package)))

        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertIn("Start extraction\nFailed extracting files! \n -> No space left on device "
                      "(os error 28)\nRemoved temp directory successfully!\n", run.stdout)
        self.assertIn("Updated registry successfully! New Version: 2.0.0\n", run.stdout)
        self.assertTrue(run.stdout.endswith("Exit Updater successfully!\n"))
        install = self.box.install
        self.assertEqual((install / "_up_" / "res" / "new.dat").read_bytes(), b"new")
        self.assertEqual((install / "shared.txt").read_bytes(), b"new")
        self.assertEqual((install / LAUNCHER).read_bytes(), self.box.signed_launcher())
        self.assertLess((install / "big.bin").stat().st_size, 2 << 20)  # as far as it went
        self.assertFalse((install / "after.txt").exists())
        self.assertIn("REG_SZ    2.0.0", self.box.display_version())
        self.assertTrue(fixture.wait_until(self.box.marker.exists))

    def test_a_connection_that_breaks_off_in_the_body(self):
        self.prepare()
        url = self.serve(fixture.dropped_body(self.box.sample_package()))
        run = self.box.run_update(url)

        self.assertEqual(run.returncode, 1)
        self.assertIn("Download location: ", run.stdout)
        self.assertIn(f"Failed executing download! \n -> request or response body error for url "
                      f"({url})", run.stdout)
        self.assertNotIn("Download successful", run.stdout)
        self.assertNotIn("Start extraction", run.stdout)
        self.assertEqual(run.stderr, "Update task ended: the package was not downloaded\n")
        [temp] = self.box.temporary_directories()
        self.assertEqual((temp / "pkg.zip").read_bytes(), b"")
        self.box.assert_untouched(self)
        self.assertIn("REG_SZ    1.0.0", self.box.display_version())

    def test_a_kill_in_the_middle_of_the_extraction_leaves_what_was_written(self):
        self.prepare()
        # The pipe takes 64 KiB; the rest of the entry keeps the writer waiting in its write.
        fifo = fixture.Fifo(self.box.install / "slow.bin")
        self.cleanups.append(fifo.close)
        package = fixture.make_package({
            "_up_/res/new.dat": b"new", "shared.txt": b"new", "slow.bin": bytes(1 << 20),
            LAUNCHER: self.box.signed_launcher(), "after.txt": b"after"})
        update = self.start_update(self.serve((200, package)))
        self.assertTrue(update.wait_for("Start extraction\n"), update.out + update.err)
        fifo.open_reading()
        self.assertTrue(fifo.read())  # the entry's data are on their way
        update.process.send_signal(signal.SIGKILL)
        self.assertEqual(update.wait(), -signal.SIGKILL)

        self.assertTrue(update.out.endswith("Start extraction\n"), update.out)
        install = self.box.install
        self.assertEqual((install / "_up_" / "res" / "new.dat").read_bytes(), b"new")
        self.assertEqual((install / "shared.txt").read_bytes(), b"new")
        self.assertFalse((install / "_up_" / "res" / "old.dat").exists())
        self.assertFalse((install / LAUNCHER).exists())
        self.assertFalse((install / "after.txt").exists())
        [temp] = self.box.temporary_directories()
        self.assertEqual((temp / "pkg.zip").read_bytes(), package)
        self.assertIn("REG_SZ    1.0.0", self.box.display_version())
        self.assert_store_whole()

    def test_a_kill_while_the_version_is_being_rewritten_leaves_the_old_record(self):
        self.prepare()
        key = self.key_folder()
        record = (key / ".values").read_bytes()
        # The store writes the new record beside the old one and renames it into place.
        fifo = fixture.Fifo(key / ".values.tmp")
        self.cleanups.append(fifo.close)
        update = self.start_update(self.serve((200, self.box.sample_package())))
        self.assertTrue(update.wait_for("An existing key has been opened\n"),
                        update.out + update.err)
        self.assertTrue(fixture.wait_until(lambda: blocked_opening_a_fifo(update.pid)),
                        "no thread waits in the named pipe's opening (/proc/<pid>/task/*/wchan)")
        update.process.send_signal(signal.SIGKILL)
        self.assertEqual(update.wait(), -signal.SIGKILL)

        self.assertNotIn("Updated registry", update.out)
        self.assertEqual((key / ".values").read_bytes(), record)
        self.assertIn("REG_SZ    1.0.0", self.box.display_version())
        fifo.path.unlink()
        self.assert_store_whole()

    def key_folder(self) -> pathlib.Path:
        hive = self.box.platform_root / "registry" / "HKLM"
        [folder] = [path.parent for path in hive.rglob(".values")
                    if fixture.GUID[1:-1] in str(path.parent)]
        return folder

    def assert_store_whole(self):
        """The store still reads and takes a new value."""
        self.box.reg("add", UNINSTALL_KEY, "/v", "Probe", "/t", "REG_SZ", "/d", "x", "/f")
        self.assertIn("REG_SZ    1.0.0", self.box.display_version())

    def test_an_old_launcher_that_has_not_ended(self):
        # `kill -KILL` cannot be ignored, so a launcher that has not ended yet is one the stop is
        # not handed: "abc" starts nothing, as when the terminating program fails on its own.
        # The process runs from a program file in the installation all through the update.
        cases = {
            # Its own program file: POSIX deletes a running program's name at once, so the new
            # launcher is written beside the old image and the update completes.
            "running the launcher file": dict(
                running=LAUNCHER, entries=[], lines=["Removed old directory successfully!\n",
                                                     "Extraction successfully!\n"]),
            # A program file that the package overwrites in place: writing a running program
            # fails, as a file in use does; the entries before it stay and the run goes on.
            "running a file the package overwrites": dict(
                running="bin/helper", entries=["bin/helper", "after.txt"],
                lines=["Start extraction\nFailed extracting files! \n -> Text file busy "
                       "(os error 26)\nRemoved temp directory successfully!\n"]),
        }
        for name, case in cases.items():
            with self.subTest(name):
                box = fixture.Sandbox()
                self.cleanups.append(box.close)
                self.prepare(box)
                program = box.install / case["running"]
                program.parent.mkdir(exist_ok=True)
                shutil.copy("/bin/sleep", program)
                old = subprocess.Popen([program, "600"])
                self.cleanups.append(old.kill)
                entries = {"_up_/res/new.dat": b"new", "shared.txt": b"new",
                           LAUNCHER: box.signed_launcher()}
                entries.update({entry: b"new " + entry.encode() for entry in case["entries"]})
                url = self.serve((200, fixture.make_package(entries)))
                run = box.run_update(url)
                self.server.close()
                self.server = None

                self.assertEqual(run.returncode, 0, run.stderr)
                for line in case["lines"]:
                    self.assertIn(line, run.stdout)
                self.assertIn("Updated registry successfully! New Version: 2.0.0\n", run.stdout)
                self.assertTrue(run.stdout.endswith("Exit Updater successfully!\n"))
                self.assertIsNone(old.poll())  # still running after the update
                self.assertEqual((box.install / "shared.txt").read_bytes(), b"new")
                self.assertEqual((box.install / LAUNCHER).read_bytes(), box.signed_launcher())
                self.assertTrue(fixture.wait_until(box.marker.exists))
                self.assertFalse((box.install / "after.txt").exists())
                if case["running"] == LAUNCHER:
                    self.assertEqual(os.readlink(f"/proc/{old.pid}/exe"),
                                     f"{program} (deleted)")
                else:
                    self.assertEqual(program.read_bytes(), pathlib.Path("/bin/sleep").read_bytes())
                old.kill()
                old.wait()

    def test_a_live_old_launcher_is_ended(self):
        if os.geteuid() != 0:
            self.skipTest("needs root to make a PID namespace and drop to nobody")
        self.prepare()
        box = self.box
        program = self.program_for_others()
        url = self.serve((200, box.sample_package()))
        # Process 1 of a fresh PID namespace, as nobody: the stop can reach nothing outside it.
        driver = box.root / "driver.sh"
        driver.write_text(textwrap.dedent(f"""\
            sleep 20 &
            old=$!
            echo "old launcher $old"
            "{program}" "{box.install}" "{url}" 2.0.0 "$old" > "{box.root}/out" 2>&1
            echo "update exit $?"
            wait "$old"
            echo "old launcher status $?"
            i=0
            while [ ! -e "{box.marker}" ] && [ $i -lt 200 ]; do sleep 0.05; i=$((i + 1)); done
            """))
        box.hand_to(NOBODY)
        run = subprocess.run(["unshare", "--pid", "--fork", "--mount-proc", "--", "setpriv",
                              f"--reuid={NOBODY}", f"--regid={NOBODY}", "--clear-groups", "--",
                              "sh", driver], env=box.env, capture_output=True, text=True,
                             timeout=120)
        output = (box.root / "out").read_text()
        lines = run.stdout.splitlines()
        self.assertEqual(len(lines), 3, run.stdout + run.stderr + output)
        pid = lines[0].removeprefix("old launcher ")
        self.assertEqual(lines[1:], ["update exit 0", f"old launcher status {128 + 9}"], output)
        self.assertIn(f'Old launcher PID: "{pid}"\n', output)
        self.assertTrue(output.endswith("Exit Updater successfully!\n"), output)
        box.assert_replaced(self)
        self.assertIn("REG_SZ    2.0.0", box.display_version())
        self.assertTrue(box.marker.exists())

    def test_a_shortcut_that_is_no_file_ends_the_task(self):
        """Another user who may write the installation folder puts something else in the
        shortcut's place: a FIFO would hold the task for ever, a link to endless zeros would
        fill the memory. Either is refused when it is opened, and the task ends as usual."""
        if os.geteuid() != 0:
            self.skipTest("needs root to plant the shortcut as another user")
        for name, plant in {"fifo": 'mkfifo "$0"', "endless zeros": 'ln -s /dev/zero "$0"'}.items():
            with self.subTest(name):
                box = fixture.Sandbox()
                self.cleanups.append(box.close)
                self.prepare(box)
                shortcut = box.install / fixture.SHORTCUT
                shortcut.unlink()
                os.chmod(box.root, 0o755)
                os.chown(box.install, NOBODY, NOBODY)
                subprocess.run(["setpriv", f"--reuid={NOBODY}", f"--regid={NOBODY}",
                                "--clear-groups", "--", "sh", "-c", plant, shortcut], check=True)
                server = fixture.Server({"/pkg.zip": (200, box.sample_package())})
                self.cleanups.append(server.close)
                run = box.run_update(server.url("/pkg.zip"))
                self.assertEqual(run.returncode, 1, run.stdout + run.stderr)
                self.assertTrue(run.stderr.startswith(
                    "Update task ended: Failed opening the uninstall shortcut "), run.stderr)
                self.assertTrue(run.stderr.endswith(
                    'Uninstall Velqa Launcher.lnk": Invalid argument (os error 22)\n'), run.stderr)
                self.assertIn("Removed temp directory successfully!\n", run.stdout)
                self.assertNotIn("launcher GUID", run.stdout)
                box.assert_replaced(self)
                self.assertIn("REG_SZ    1.0.0", box.display_version())

    def test_a_thread_limit_ends_the_run_before_anything_starts(self):
        if os.geteuid() != 0:
            self.skipTest("needs root to drop to another user, whom the limit binds")
        self.prepare()
        box = self.box
        program = self.program_for_others()
        os.chmod(box.root, 0o755)
        # A user namespace of its own counts only this process against the limit, which leaves it
        # no thread beside the main one.
        run = subprocess.run(["setpriv", f"--reuid={NOBODY}", f"--regid={NOBODY}",
                              "--clear-groups", "--", "unshare", "--user", "--map-root-user", "--",
                              "prlimit", "--nproc=1", "--", program, str(box.install),
                              "http://127.0.0.1:9/pkg.zip", "2.0.0", "abc"],
                             env=dict(box.env, ASAN_OPTIONS="detect_leaks=0"),
                             capture_output=True, text=True, timeout=60)
        self.assertEqual(run.returncode, 1, run.stderr)
        self.assertEqual(run.stderr, "velqa-update: cannot start the runtime's worker threads: "
                                     "Resource temporarily unavailable (os error 11)\n")
        self.assertEqual(run.stdout, "")
        box.assert_untouched(self)


def blocked_opening_a_fifo(pid) -> bool:
    """Whether a thread of the process waits for a reader of a named pipe it is opening."""
    for task in pathlib.Path(f"/proc/{pid}/task").iterdir():
        try:
            if (task / "wchan").read_text() == "wait_for_partner":
                return True
        except OSError:
            pass
    return False


if __name__ == "__main__":
    unittest.main()
