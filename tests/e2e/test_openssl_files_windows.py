"""OpenSSL inside velqa-update.exe reads no file a user could plant. The program file names no
folder of the build machine; a configuration planted at every path it does name (read from its
own bytes), and one named by the environment, asking to load a planted library as an engine and
as a provider and to leave TLS no cipher, change nothing: the https download behaves as without
them and the library is never loaded."""

import hashlib
import os
import pathlib
import re
import shutil
import ssl
import subprocess
import tempfile
import unittest

import fixture
import wine

BIN_DIR = pathlib.Path(os.environ.get("VELQA_BIN_DIR", "build/windows/bin")).resolve()
UPDATER = BIN_DIR / "velqa-update.exe"
PLANTED_LIBRARY = BIN_DIR / "velqa_planted_library.dll"
SOURCE_DIR = wine.SOURCE_DIR
ROOTS_KEY = "HKCU\\Software\\Microsoft\\SystemCertificates\\Root\\Certificates\\"
# An uninstall entry of its own that is never made, so that the runs of other tests and these
# leave each other alone.
GUID = "{6F1B2C3D-0000-4E5F-8A9B-0C1D2E3F0518}"

# An absolute path as a whole NUL-terminated string: a drive path or one from the root, of at
# least two components of the characters folder names are usually made of.
_COMPONENT = rb"[A-Za-z0-9_.+-][A-Za-z0-9 _.+-]*"
ABSOLUTE_PATH = re.compile(rb"(?<![\x20-\x7e])((?:[A-Za-z]:)?[/\\]" + _COMPONENT +
                           rb"(?:[/\\]" + _COMPONENT + rb")+)\0")


def named_paths(program: bytes) -> list:
    """The absolute paths the program file holds as texts."""
    return sorted({match.group(1).decode() for match in ABSOLUTE_PATH.finditer(program)})


def planted_config(library: str) -> str:
    """A configuration that, if read, loads `library` twice and leaves TLS no cipher to use."""
    return (
        "openssl_conf = planted_init\n"
        "[planted_init]\n"
        "engines = planted_engines\n"
        "providers = planted_providers\n"
        "ssl_conf = planted_ssl\n"
        "[planted_engines]\n"
        "planted = planted_engine\n"
        "[planted_engine]\n"
        "engine_id = planted\n"
        f"dynamic_path = {library}\n"
        "init = 1\n"
        "[planted_providers]\n"
        "default = planted_default\n"
        "planted = planted_provider\n"
        "[planted_default]\n"
        "activate = 1\n"
        "[planted_provider]\n"
        f"module = {library}\n"
        "activate = 1\n"
        "[planted_ssl]\n"
        "system_default = planted_system\n"
        "[planted_system]\n"
        "CipherString = aNULL:@SECLEVEL=5\n")


def certificate_blob(der: bytes) -> str:
    """The registry form of a certificate in a system store: its one property, the certificate
    itself (id 32, encoding 1), as hex digits."""
    return (32).to_bytes(4, "little").hex() + (1).to_bytes(4, "little").hex() + \
        len(der).to_bytes(4, "little").hex() + der.hex()


class OpenSslFiles(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        wine.warm_up()
        cls.root = pathlib.Path(tempfile.mkdtemp(prefix="velqa-wine-openssl-"))
        cls.program = UPDATER.read_bytes()
        # A server certificate for "localhost" from an authority in Wine's root store.
        cls.ca = fixture.CertificateAuthority(cls.root / "ca", "Velqa Planted Files Root")
        key, cert = cls.root / "server.key", cls.root / "server.pem"
        extensions = cls.root / "server.ext"
        extensions.write_text("basicConstraints=CA:FALSE\nsubjectAltName=DNS:localhost\n"
                              "extendedKeyUsage=serverAuth\n")
        subprocess.run(["openssl", "req", "-newkey", "rsa:2048", "-nodes", "-subj",
                        "/CN=localhost", "-keyout", key, "-out", cls.root / "server.csr"],
                       check=True, capture_output=True)
        subprocess.run(["openssl", "x509", "-req", "-in", cls.root / "server.csr", "-CA",
                        cls.ca.cert, "-CAkey", cls.ca.key, "-CAcreateserial", "-days", "2",
                        "-extfile", extensions, "-out", cert], check=True, capture_output=True)
        der = subprocess.run(["openssl", "x509", "-in", cls.ca.cert, "-outform", "DER"],
                             check=True, capture_output=True).stdout
        cls.root_key = ROOTS_KEY + hashlib.sha1(der).hexdigest().upper()
        wine.reg("add", cls.root_key, "/v", "Blob", "/t", "REG_BINARY", "/d",
                 certificate_blob(der), "/f")
        cls.tls = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        cls.tls.load_cert_chain(cert, key)

    @classmethod
    def tearDownClass(cls):
        wine.reg("delete", cls.root_key, "/f", check=False)
        shutil.rmtree(cls.root, ignore_errors=True)

    def setUp(self):
        self.server = fixture.Server({"/files/pkg.zip": (200, fixture.sample_package())},
                                     tls=self.tls)
        self.planted = []

    def tearDown(self):
        self.server.close()
        for path in reversed(self.planted):
            if path.is_dir():
                shutil.rmtree(path, ignore_errors=True)
            else:
                path.unlink(missing_ok=True)

    def test_the_program_names_no_folder_of_the_build_machine(self):
        # The repository holds the build folders and the libraries' prefix; /usr the system's.
        for folder in (str(SOURCE_DIR), "/usr/"):
            for encoding in ("utf-8", "utf-16-le"):
                with self.subTest(folder=folder, encoding=encoding):
                    self.assertNotIn(folder.encode(encoding), self.program)
        # What OpenSSL names lies below a folder that only administrators may write.
        for path in named_paths(self.program):
            with self.subTest(path=path):
                self.assertRegex(path, r"^[A-Za-z]:[/\\]Program Files[/\\]")

    def test_planted_configurations_change_nothing(self):
        without = self.update("without")
        self.assertIn("Download successful: ", without.stdout, without.stdout + without.stderr)
        library = self.root / "library" / "planted.dll"
        library.parent.mkdir(exist_ok=True)
        shutil.copy(PLANTED_LIBRARY, library)
        loaded = library.with_name(library.name + ".loaded")
        config = planted_config(wine.windows_path(library).replace("\\", "/"))

        places = self.plant(config)
        self.assertGreater(len(places), 0, "the program names no path at all")
        (self.root / "environment.cnf").write_text(config)
        environment = {"OPENSSL_CONF": wine.windows_path(self.root / "environment.cnf"),
                       "OPENSSL_ENGINES": wine.windows_path(library.parent),
                       "OPENSSL_MODULES": wine.windows_path(library.parent)}
        for name, variables in (("in-folders", {}), ("by-environment", environment)):
            with self.subTest(name):
                run = self.update(name, env=dict(os.environ, **variables))
                self.assertFalse(loaded.exists(), places)
                self.assertEqual(run.returncode, without.returncode, run.stdout + run.stderr)
                self.assertEqual(self.shape(run.stdout, name), self.shape(without.stdout, "without"))

    def update(self, name: str, **options) -> subprocess.CompletedProcess:
        """A run against a fresh installation whose uninstall entry is missing, so that it ends
        after the download and the extraction, before any launcher is looked at."""
        install = self.root / name
        install.mkdir()
        fixture.make_installation(install, "/x " + GUID)
        return wine.run(UPDATER, wine.windows_path(install), self.server.url("/files/pkg.zip"),
                        "2.0.0", "abc", timeout=180, **options)

    def shape(self, output: str, name: str) -> list:
        """The lines of the run in installation `name` from its first value on, without what
        differs between runs (and without taskkill's own line, which comes whenever it comes)."""
        lines = output.splitlines()
        lines = lines[next(i for i, line in enumerate(lines) if line.startswith("Local Path: ")):]
        return [re.sub(r"velqa-launcher-update-\w{10}", "*", line).replace(name, "*")
                for line in lines if not line.startswith("Error: ")]

    def plant(self, config: str) -> list:
        """Writes `config` as openssl.cnf into every folder the program names, and in place of
        every .cnf file it names, on drive C: and on the drive the run starts on (paths that
        lead outside this test's Wine prefix and the repository are left to the test above);
        the places written."""
        places = []
        drive_c = wine.host_path("C:\\")
        for path in named_paths(self.program):
            relative = re.sub(r"^[A-Za-z]:", "", path).replace("\\", "/").lstrip("/")
            for drive in {drive_c, pathlib.Path("/")}:
                target = drive / relative
                if not (target.is_relative_to(drive_c) or target.is_relative_to(SOURCE_DIR)):
                    continue
                if target.suffix == ".cnf":
                    file = target
                elif not target.suffix:
                    file = target / "openssl.cnf"
                else:
                    continue  # a file of another kind, such as cert.pem
                self.make_parents(file.parent)
                file.write_text(config)
                self.planted.append(file)
                places.append(str(file))
        return places

    def make_parents(self, folder: pathlib.Path):
        missing = []
        while not folder.exists():
            missing.append(folder)
            folder = folder.parent
        for made in reversed(missing):
            made.mkdir()
            self.planted.append(made)


if __name__ == "__main__":
    unittest.main()
