"""The update road through velqa-update.exe under Wine: a fixture installation with the uninstall
shortcut, Wine's own registry and taskkill, the local application-data folder of the Wine prefix,
an Authenticode-signed launcher, against a loopback server."""

import os
import pathlib
import shutil
import tempfile
import time
import unittest

import fixture
import wine
from fixture import GUID, LAUNCHER, UNINSTALL_KEY

BIN_DIR = pathlib.Path(os.environ.get("VELQA_BIN_DIR", "build/windows/bin")).resolve()
UPDATER = BIN_DIR / "velqa-update.exe"
STAND_IN = BIN_DIR / "velqa_launcher_stand_in.exe"
IDENTIFIERS = ("com.kiosk", "com.kiosk.production", "velqa.launcher.production")


def quoted_path(path: str) -> str:
    """The quoted form of a Windows path: between double quotes, each backslash doubled."""
    return '"' + path.replace("\\", "\\\\") + '"'


class WindowsUpdateRun(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        wine.warm_up()
        cls.root = pathlib.Path(tempfile.mkdtemp(prefix="velqa-wine-e2e-"))
        cls.ca = fixture.CertificateAuthority(cls.root / "ca")
        cls.signed = cls.root / "signed-launcher.exe"
        wine.sign(STAND_IN, cls.signed, cls.ca)
        cls.app_data = wine.host_path(wine.environment_value("LOCALAPPDATA"))

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.root, ignore_errors=True)

    def setUp(self):
        # A name beyond ASCII, so that the values must cross the wide command line intact.
        self.install = self.root / self.id().rsplit(".", 1)[-1] / "Velqa Grüße ✓"
        self.install.mkdir(parents=True)
        fixture.make_installation(self.install)
        wine.reg("add", UNINSTALL_KEY, "/v", "DisplayVersion", "/t", "REG_SZ", "/d", "1.0.0",
                 "/f")
        self.server = None
        self.old_launcher = None

    def tearDown(self):
        if self.server:
            self.server.close()
        if self.old_launcher:
            self.old_launcher.kill()
        wine.reg("delete", UNINSTALL_KEY, "/f", check=False)
        for identifier in IDENTIFIERS:
            shutil.rmtree(self.app_data / identifier, ignore_errors=True)

    def serve(self, package: bytes) -> str:
        self.server = fixture.Server({"/files/pkg.zip": (200, package)})
        return self.server.url("/files/pkg.zip")

    def start_old_launcher(self) -> str:
        """A running launcher for the update to end; its Windows process id."""
        pid_file = self.root / f"{self.id()}.pid"
        self.old_launcher = wine.start(STAND_IN, "--wait", wine.windows_path(pid_file))
        self.assertTrue(fixture.wait_until(lambda: pid_file.exists() and
                                           pid_file.read_text().endswith("\n"), timeout=60))
        return pid_file.read_text().strip()

    def run_update(self, url: str, pid: str = "abc"):
        return wine.run(UPDATER, wine.windows_path(self.install), url, "2.0.0", pid, timeout=180)

    def display_version(self) -> str:
        return wine.reg("query", UNINSTALL_KEY, "/v", "DisplayVersion").stdout

    def test_complete_run(self):
        data = self.app_data / "velqa.launcher.production" / "EBWebView"
        (data / "Default" / "Local Storage").mkdir(parents=True)
        (data / "Default" / "Local Storage" / "leveldb").write_text("kept")
        (data / "Default" / "Cache").mkdir()
        (data / "Default" / "Cache" / "data_0").write_text("x")
        (data / "Local State").write_text("{}")
        pid = self.start_old_launcher()
        url = self.serve(fixture.sample_package(self.signed.read_bytes()))

        run = self.run_update(url, pid)

        self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
        lines = run.stdout.splitlines()
        # The web-view data: everything goes but the page storage of the profile.
        self.assertTrue((data / "Default" / "Local Storage" / "leveldb").exists())
        self.assertFalse((data / "Default" / "Cache").exists())
        self.assertFalse((data / "Local State").exists())
        self.assertIn("Running remove web view directory for dir name: "
                      '"velqa.launcher.production"', lines)
        self.assertIn("Removed directory successfully!", lines)
        # The old launcher is ended through taskkill, which is not waited for: its own line may
        # come anywhere after it was started.
        self.old_launcher.wait(60)
        self.old_launcher = None
        lines = [line for line in lines if not line.startswith("Process with PID ")]

        install = wine.windows_path(self.install)
        [temp] = [line.removeprefix("Temporary directory: ") for line in lines
                  if line.startswith("Temporary directory: ")]
        self.assertRegex(temp, r"\\\.velqa-launcher-update-[A-Za-z0-9]{10}$")
        package = temp + "\\pkg.zip"
        start = lines.index(f"Local Path: {quoted_path(install)}")
        values = lines[start:start + 5]
        self.assertEqual(values, [
            f"Local Path: {quoted_path(install)}",
            f'Download Path: "{url}"',
            'New Version: "2.0.0"',
            f'Old launcher PID: "{pid}"',
            f"Temporary directory: {temp}",
        ])
        rest = lines[lines.index("Download file: 'pkg.zip'"):]
        # Wine refuses the POSIX-semantics deletion, and the ordinary one leaves the package
        # (still open) in place until the process ends, so the folder cannot go yet.
        temp_removal = ["Failed removing temp dir! ", " -> " + rest[8].removeprefix(" -> ")]
        self.assertTrue(rest[8].endswith("(os error 145)"), rest)
        self.maxDiff = None
        self.assertEqual(rest, [
            "Download file: 'pkg.zip'",
            f"Download location: '{quoted_path(package)}'",
            f"Download successful: {package}",
            "Removed old _up_ directory successfully!",
            "Removed old directory successfully!",
            "Start extraction",
            "Extraction successfully!",
            *temp_removal,
            f'launcher GUID: "{GUID}"',
            "registry path: " + UNINSTALL_KEY.removeprefix("HKLM\\"),
            "old_version: 1.0.0",
            "An existing key has been opened",
            "Updated registry successfully! New Version: 2.0.0",
            f"Start new launcher: {install}\\{LAUNCHER}",
            "Exit Updater successfully!",
        ])
        fixture.assert_replaced(self, self.install)
        self.assertIn("2.0.0", self.display_version())
        # The new launcher is not waited for; it starts in the updater's working folder.
        marker = self.install / "launcher-started.txt"
        self.assertTrue(fixture.wait_until(marker.exists, timeout=60))
        self.assertTrue(marker.read_text().startswith("started in "))

    def test_unsigned_launcher_is_never_started(self):
        url = self.serve(fixture.sample_package(STAND_IN.read_bytes()))
        run = self.run_update(url)
        self.assertEqual(run.returncode, 1, run.stdout + run.stderr)
        self.assertIn(f"Start new launcher: {wine.windows_path(self.install)}\\{LAUNCHER}",
                      run.stdout)
        self.assertNotIn("Exit Updater successfully!", run.stdout)
        self.assertIn("Update task ended: ", run.stderr)
        time.sleep(2)
        self.assertFalse((self.install / "launcher-started.txt").exists())
        # The rest of the road was taken: files replaced, version recorded.
        fixture.assert_replaced(self, self.install)
        self.assertIn("2.0.0", self.display_version())

    def test_missing_uninstall_entry_ends_the_task_before_the_launcher(self):
        wine.reg("delete", UNINSTALL_KEY, "/f")
        url = self.serve(fixture.sample_package(self.signed.read_bytes()))
        run = self.run_update(url)
        self.assertEqual(run.returncode, 1, run.stdout + run.stderr)
        self.assertIn("Extraction successfully!", run.stdout)
        self.assertNotIn("Start new launcher: ", run.stdout)
        self.assertIn("Update task ended: ", run.stderr)


if __name__ == "__main__":
    unittest.main()
