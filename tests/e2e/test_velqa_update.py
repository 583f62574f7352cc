"""The update road through velqa-update, on a fixture installation against a loopback server."""

import os
import pathlib
import unittest

import fixture
from fixture import LAUNCHER, UNINSTALL_KEY


class UpdateRun(unittest.TestCase):
    def setUp(self):
        self.box = fixture.Sandbox()
        self.box.make_installation()
        self.box.reg("add", UNINSTALL_KEY, "/v", "DisplayVersion", "/t", "REG_SZ", "/d", "1.0.0",
                     "/f")
        self.server = None

    def tearDown(self):
        if self.server:
            self.server.close()
        self.box.close()

    def serve(self, routes):
        self.server = fixture.Server(routes)
        return self.server

    def package(self, **options):
        return self.box.sample_package(**options)

    def assert_untouched(self):
        self.box.assert_untouched(self)

    def test_complete_run(self):
        server = self.serve({"/files/pkg.zip": (200, self.package())})
        run = self.box.run_update(server.url("/files/pkg.zip"))
        self.assertEqual(run.returncode, 0, run.stderr)
        temp = self.box.assert_complete_run(self, run.stdout.splitlines(),
                                            server.url("/files/pkg.zip"))
        self.assertTrue(pathlib.Path(temp).name.startswith(".velqa-launcher-update-"))
        self.assertEqual(len(pathlib.Path(temp).name), 33)
        self.assertFalse(pathlib.Path(temp).exists())
        self.box.assert_replaced(self)
        # The new launcher is not waited for.
        self.assertTrue(fixture.wait_until(self.box.marker.exists))
        self.assertEqual(self.box.marker.read_text(), "started\n")
        self.assertIn("2.0.0", self.box.display_version())

    def test_unreachable_address_leaves_the_installation_untouched(self):
        run = self.box.run_update("http://127.0.0.1:9/pkg.zip")
        self.assertEqual(run.returncode, 1)
        self.assertIn("Failed executing download! \n -> error sending request for url "
                      "(http://127.0.0.1:9/pkg.zip)", run.stdout)
        self.assertNotIn("Start extraction", run.stdout)
        self.assert_untouched()
        self.assertEqual(len(self.box.temporary_directories()), 1)

    def test_error_page_instead_of_the_package(self):
        server = self.serve({"/pkg.zip": (500, b"<html>server error</html>")})
        run = self.box.run_update(server.url("/pkg.zip"))
        self.assertEqual(run.returncode, 1)
        self.assertIn("Download successful: ", run.stdout)
        self.assertIn("no readable ZIP archive", run.stderr)
        self.assert_untouched()
        [temp] = self.box.temporary_directories()
        self.assertEqual((temp / "pkg.zip").read_bytes(), b"<html>server error</html>")

    def test_missing_resource_directory_is_reported_and_the_run_goes_on(self):
        import shutil
        shutil.rmtree(self.box.install / "_up_")
        server = self.serve({"/pkg.zip": (200, self.package())})
        run = self.box.run_update(server.url("/pkg.zip"))
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertIn("Failed removing old _up_ dir! \n -> No such file or directory (os error 2)\n",
                      run.stdout)
        self.assertIn("Extraction successfully!\n", run.stdout)

    def test_launchers_that_must_not_start(self):
        cases = {
            "no launcher": dict(launcher=False),
            "unsigned": dict(signed=False),
        }
        for name, options in cases.items():
            with self.subTest(name):
                self.box.marker.unlink(missing_ok=True)
                server = self.serve({"/pkg.zip": (200, self.package(**options))})
                run = self.box.run_update(server.url("/pkg.zip"))
                server.close()
                self.server = None
                self.assertEqual(run.returncode, 1)
                self.assertIn("Start new launcher: ", run.stdout)
                self.assertNotIn("Exit Updater successfully!", run.stdout)
                self.assertIn("code-signature check", run.stderr)
                self.assertFalse(self.box.marker.exists())

    def test_launcher_signed_by_an_untrusted_authority(self):
        other = fixture.CertificateAuthority(self.box.root / "other-ca", "Untrusted Root")
        launcher = self.box.root / "untrusted-launcher"
        launcher.write_bytes(fixture.launcher_script(self.box.marker))
        other.sign(launcher)
        server = self.serve({"/pkg.zip": (200, self.package(extra={LAUNCHER: launcher.read_bytes()}))})
        run = self.box.run_update(server.url("/pkg.zip"))
        self.assertEqual(run.returncode, 1)
        self.assertIn("code-signature check", run.stderr)
        self.assertFalse(self.box.marker.exists())

    def test_empty_installation_directory_means_the_working_directory(self):
        server = self.serve({"/pkg.zip": (200, self.package())})
        run = self.box.run_update(server.url("/pkg.zip"), install="", cwd=self.box.install)
        self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
        self.assertIn('Local Path: ""\n', run.stdout)
        self.assertIn(f"Start new launcher: {LAUNCHER}\n", run.stdout)
        self.assertEqual((self.box.install / "shared.txt").read_text(), "new")

    @unittest.skipUnless(os.geteuid() == 0, "needs root to run the update as another user")
    def test_files_the_user_may_not_replace(self):
        # In a sticky folder nobody may delete root's launcher but may overwrite it; root's
        # read-only shared.txt cannot be written, which ends the extraction at that entry.
        server = self.serve({"/pkg.zip": (200, fixture.make_package({
            "a-first.txt": b"written", LAUNCHER: self.box.signed_launcher(),
            "shared.txt": b"new", "z-after.txt": b"never written"}))})
        self.box.hand_to_nobody()
        install = self.box.install
        os.chown(install, 0, 0)
        os.chmod(install, 0o1777)
        for name, mode in ((LAUNCHER, 0o777), ("shared.txt", 0o644)):
            os.chown(install / name, 0, 0)
            os.chmod(install / name, mode)

        run = self.box.run_update(server.url("/pkg.zip"), as_nobody=True)
        self.assertIn("Failed removing old dir! \n -> Operation not permitted (os error 1)\n",
                      run.stdout)
        self.assertIn("Failed extracting files! \n -> Permission denied (os error 13)\n",
                      run.stdout)
        self.assertEqual((install / "a-first.txt").read_bytes(), b"written")
        self.assertFalse((install / "z-after.txt").exists())
        self.assertEqual((install / "shared.txt").read_text(), "old")
        # The run goes on: the registry is updated and the launcher, overwritten in place, starts.
        self.assertIn("Removed temp directory successfully!\n", run.stdout)
        self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
        self.assertIn("2.0.0", self.box.display_version())

    def test_password_in_the_address_is_never_printed(self):
        # The parser takes the password from each of these forms.
        for address, printed in (
                ("http://user:secret@127.0.0.1:9/pkg.zip", "http://user:****@127.0.0.1:9/pkg.zip"),
                ("http:\\user:secret@127.0.0.1:9/pkg.zip",
                 "http:\\\\user:****@127.0.0.1:9/pkg.zip"),
                ("http:user:secret@127.0.0.1:9/pkg.zip", "http:user:****@127.0.0.1:9/pkg.zip")):
            with self.subTest(address):
                run = self.box.run_update(address)
                self.assertEqual(run.returncode, 1)
                self.assertNotIn("secret", run.stdout + run.stderr)
                self.assertIn(f'Download Path: "{printed}"', run.stdout)


if __name__ == "__main__":
    unittest.main()
