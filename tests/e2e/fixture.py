"""Fixtures for runs of the update programs: a sample installation, a signed package, a
certificate authority trusted only for the run, a stand-in registry and a loopback server."""

import codecs
import http.server
import io
import os
import pathlib
import select
import shutil
import socket
import socketserver
import struct
import subprocess
import tempfile
import threading
import time
import zipfile

BIN_DIR = pathlib.Path(os.environ.get("VELQA_BIN_DIR", "build/default/bin")).resolve()
LAUNCHER = "Velqa Launcher.exe"
SHORTCUT = "Uninstall Velqa Launcher.lnk"
GUID = "{6F1B2C3D-0000-4E5F-8A9B-0C1D2E3F4A5B}"
NOBODY = 65534
UNINSTALL_KEY = "HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + GUID


def shell_link(arguments: str) -> bytes:
    """A minimal shell link holding only COMMAND_LINE_ARGUMENTS, as Unicode text."""
    has_arguments, is_unicode = 0x20, 0x80
    clsid = bytes.fromhex("0114020000000000c000000000000046")
    header = struct.pack("<I16sII24sIIIHHII", 0x4C, clsid, has_arguments | is_unicode, 0x20,
                         bytes(24), 0, 0, 1, 0, 0, 0, 0)
    units = arguments.encode("utf-16-le")
    return header + struct.pack("<H", len(units) // 2) + units + bytes(4)


class CertificateAuthority:
    """A throwaway authority and a code-signing certificate it issued."""

    def __init__(self, folder: pathlib.Path, name: str = "Velqa Test Root"):
        self.folder = folder
        folder.mkdir(parents=True, exist_ok=True)
        self.key, self.cert = folder / "ca.key", folder / "ca.pem"
        self.signer_key, self.signer_cert = folder / "signer.key", folder / "signer.pem"
        openssl = ["openssl"]
        subprocess.run(openssl + ["req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2",
                                  "-subj", f"/CN={name}", "-keyout", self.key, "-out", self.cert,
                                  "-addext", "basicConstraints=critical,CA:TRUE",
                                  "-addext", "keyUsage=critical,keyCertSign"],
                       check=True, capture_output=True)
        extensions = folder / "signer.ext"
        extensions.write_text("basicConstraints=CA:FALSE\nkeyUsage=digitalSignature\n"
                              "extendedKeyUsage=codeSigning\n")
        csr = folder / "signer.csr"
        subprocess.run(openssl + ["req", "-newkey", "rsa:2048", "-nodes", "-subj",
                                  "/CN=Velqa Test Signer", "-keyout", self.signer_key, "-out", csr],
                       check=True, capture_output=True)
        subprocess.run(openssl + ["x509", "-req", "-in", csr, "-CA", self.cert, "-CAkey", self.key,
                                  "-CAcreateserial", "-days", "2", "-extfile", extensions,
                                  "-out", self.signer_cert], check=True, capture_output=True)

    def sign(self, file: pathlib.Path):
        subprocess.run([BIN_DIR / "velqa-sign", self.signer_key, self.signer_cert, file],
                       check=True, capture_output=True)


def launcher_script(marker: pathlib.Path) -> bytes:
    # The shell stops reading at "exit", before the signature appended behind the script.
    return f"#!/bin/sh\necho started > '{marker}'\nexit 0\n".encode()


def make_package(entries: dict) -> bytes:
    """A ZIP package of name -> bytes (a name ending in "/" is a directory)."""
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as archive:
        for name, data in entries.items():
            archive.writestr(name, b"" if name.endswith("/") else data)
    return out.getvalue()


def make_installation(install: pathlib.Path, arguments: str = "/x " + GUID):
    """The old build: resources, the launcher, files the package keeps or overwrites, and the
    uninstall shortcut whose arguments name the launcher's GUID."""
    (install / "_up_" / "res").mkdir(parents=True)
    (install / "_up_" / "res" / "old.dat").write_bytes(b"old")
    (install / LAUNCHER).write_bytes(b"old launcher")
    (install / "keep.txt").write_text("not in the package")
    (install / "shared.txt").write_text("old")
    (install / SHORTCUT).write_bytes(shell_link(arguments))


def sample_package(launcher: bytes = None, extra=None) -> bytes:
    """The new build: resources, an overwritten file, an empty directory and the launcher."""
    entries = {"_up_/": b"", "_up_/res/new.dat": b"new", "shared.txt": b"new", "bin/": b""}
    if launcher is not None:
        entries[LAUNCHER] = launcher
    entries.update(extra or {})
    return make_package(entries)


def assert_untouched(test, install: pathlib.Path):
    test.assertEqual((install / LAUNCHER).read_bytes(), b"old launcher")
    test.assertTrue((install / "_up_" / "res" / "old.dat").exists())
    test.assertEqual((install / "shared.txt").read_text(), "old")


def assert_replaced(test, install: pathlib.Path):
    test.assertFalse((install / "_up_" / "res" / "old.dat").exists())
    test.assertEqual((install / "_up_" / "res" / "new.dat").read_bytes(), b"new")
    test.assertEqual((install / "shared.txt").read_text(), "new")
    test.assertEqual((install / "keep.txt").read_text(), "not in the package")
    test.assertTrue((install / "bin").is_dir())


def _send_head_and_half(handler, body: bytes):
    handler.send_response(200)
    handler.send_header("Content-Length", str(len(body)))
    handler.end_headers()
    handler.wfile.write(body[:len(body) // 2])
    handler.wfile.flush()


def paused_body(body: bytes, reached: threading.Event, go_on: threading.Event):
    """A route that sends the head and half the body, sets `reached`, and sends the rest once
    `go_on` is set."""
    def respond(handler):
        _send_head_and_half(handler, body)
        reached.set()
        go_on.wait(60)
        try:
            handler.wfile.write(body[len(body) // 2:])
        except OSError:
            pass  # the client has gone
    return respond


def dropped_body(body: bytes):
    """A route that announces the whole body, sends half of it and closes the connection."""
    def respond(handler):
        _send_head_and_half(handler, body)
        handler.connection.shutdown(socket.SHUT_RDWR)
        handler.close_connection = True
    return respond


class Fifo:
    """A named pipe in place of a file the run will write: opening it for writing blocks the
    writer until `open_reading` is called, which holds the run at that point for as long as a
    test needs."""

    def __init__(self, path: pathlib.Path):
        self.path = path
        os.mkfifo(path)
        self.fd = None

    def open_reading(self):
        self.fd = os.open(self.path, os.O_RDONLY | os.O_NONBLOCK)

    def read(self, timeout=30) -> bytes:
        """The next bytes the writer sends; b"" once it has closed its end."""
        ready, _, _ = select.select([self.fd], [], [], timeout)
        if not ready:
            raise TimeoutError(f"nothing written to {self.path}")
        return os.read(self.fd, 65536)

    def drain(self, timeout=30) -> int:
        """Reads until the writer closes its end; the number of bytes read."""
        total = 0
        while chunk := self.read(timeout):
            total += len(chunk)
        return total

    def close(self):
        if self.fd is not None:
            os.close(self.fd)
            self.fd = None


class Server:
    """Serves path -> (status, body) on 127.0.0.1 and records the paths asked for. A route may
    instead be a function that answers through the request handler itself. With `tls` (a server
    context) it speaks https, as "localhost"."""

    def __init__(self, routes: dict, tls=None):
        self.routes, self.requests = routes, []
        outer = self

        class Handler(http.server.BaseHTTPRequestHandler):
            def do_GET(self):
                outer.requests.append(self.path)
                route = outer.routes.get(self.path)
                if callable(route):
                    route(self)
                    return
                status, body = outer.routes.get(self.path, (404, b"<html>not found</html>"))
                self.send_response(status)
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                self.wfile.write(body)

            def log_message(self, *args):
                pass

        self.httpd = socketserver.ThreadingTCPServer(("127.0.0.1", 0), Handler)
        self.httpd.daemon_threads = True
        self.tls = tls
        if tls:
            self.httpd.socket = tls.wrap_socket(self.httpd.socket, server_side=True)
        self.port = self.httpd.server_address[1]
        threading.Thread(target=self.httpd.serve_forever, daemon=True).start()

    def url(self, path: str) -> str:
        if self.tls:
            return f"https://localhost:{self.port}{path}"
        return f"http://127.0.0.1:{self.port}{path}"

    def close(self):
        self.httpd.shutdown()
        self.httpd.server_close()


class Started:
    """A program started in the background whose output is collected as it comes."""

    def __init__(self, argv, **options):
        self.process = subprocess.Popen(argv, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                        **options)
        self.pid = self.process.pid
        self.texts = {"out": "", "err": ""}
        self.changed = threading.Condition()
        self.readers = [threading.Thread(target=self._read, args=(name, stream), daemon=True)
                        for name, stream in (("out", self.process.stdout),
                                             ("err", self.process.stderr))]
        for reader in self.readers:
            reader.start()

    def _read(self, name, stream):
        decoder = codecs.getincrementaldecoder("utf-8")("replace")
        while chunk := os.read(stream.fileno(), 65536):
            with self.changed:
                self.texts[name] += decoder.decode(chunk)
                self.changed.notify_all()
        with self.changed:
            self.texts[name] += decoder.decode(b"", final=True)
            self.changed.notify_all()

    @property
    def out(self):
        with self.changed:
            return self.texts["out"]

    @property
    def err(self):
        with self.changed:
            return self.texts["err"]

    def wait_for(self, text, stream="out", timeout=60) -> bool:
        """Whether `text` appears in the stream before `timeout` seconds pass."""
        with self.changed:
            return self.changed.wait_for(lambda: text in self.texts[stream], timeout)

    def running(self) -> bool:
        return self.process.poll() is None

    def wait(self, timeout=60) -> int:
        code = self.process.wait(timeout)
        for reader in self.readers:
            reader.join(timeout)
        self.process.stdout.close()
        self.process.stderr.close()
        return code

    def kill(self):
        if self.running():
            self.process.kill()
        return self.wait()


def wait_until(condition, timeout=10) -> bool:
    """Polls `condition` for something a test cannot be told of, such as a detached start."""
    deadline = time.monotonic() + timeout
    while not condition():
        if time.monotonic() > deadline:
            return False
        time.sleep(0.05)
    return True


class Sandbox:
    """A work folder with its own temporary folder, application data and registry."""

    def __init__(self):
        self.root = pathlib.Path(tempfile.mkdtemp(prefix="velqa-e2e-"))
        self.install = self.root / "install"
        self.tmp = self.root / "tmp"
        self.app_data = self.root / "appdata"
        self.platform_root = self.root / "platform"
        for folder in (self.install, self.tmp, self.app_data, self.platform_root):
            folder.mkdir()
        self.ca = CertificateAuthority(self.root / "ca")
        self.marker = self.root / "launcher-started"
        self.env = dict(os.environ, TMPDIR=str(self.tmp), XDG_DATA_HOME=str(self.app_data),
                        VELQA_PLATFORM_ROOT=str(self.platform_root), SSL_CERT_FILE=str(self.ca.cert),
                        NO_PROXY="*")

    def make_installation(self, arguments: str = "/x " + GUID):
        make_installation(self.install, arguments)

    def signed_launcher(self) -> bytes:
        """The new launcher, signed once (a signature carries its time)."""
        path = self.root / "new-launcher"
        if not path.exists():
            path.write_bytes(launcher_script(self.marker))
            self.ca.sign(path)
        return path.read_bytes()

    def sample_package(self, launcher=True, signed=True, extra=None) -> bytes:
        """The new build: resources, an overwritten file, an empty directory and the launcher."""
        new_launcher = None
        if launcher:
            new_launcher = self.signed_launcher() if signed else launcher_script(self.marker)
        return sample_package(new_launcher, extra)

    def assert_untouched(self, test):
        assert_untouched(test, self.install)

    def assert_replaced(self, test):
        assert_replaced(test, self.install)

    def assert_complete_run(self, test, lines, url, pid="abc") -> str:
        """Checks the lines of a complete run from the cleaning on; the temporary directory."""
        temps = [line.removeprefix("Temporary directory: ") for line in lines
                 if line.startswith("Temporary directory: ")]
        test.assertEqual(len(temps), 1, lines)
        temp = temps[0]
        install = str(self.install)
        expected = [
            f'Local Path: "{install}"',
            f'Download Path: "{url}"',
            'New Version: "2.0.0"',
            f'Old launcher PID: "{pid}"',
            f"Temporary directory: {temp}",
            f"Download file: '{url.rsplit('/', 1)[-1]}'",
            f"Download location: '\"{temp}/{url.rsplit('/', 1)[-1]}\"'",
            f"Download successful: {temp}/{url.rsplit('/', 1)[-1]}",
            "Removed old _up_ directory successfully!",
            "Removed old directory successfully!",
            "Start extraction",
            "Extraction successfully!",
            "Removed temp directory successfully!",
            f'launcher GUID: "{GUID}"',
            "registry path: " + UNINSTALL_KEY.removeprefix("HKLM\\"),
            "old_version: 1.0.0",
            "An existing key has been opened",
            "Updated registry successfully! New Version: 2.0.0",
            f"Start new launcher: {install}/{LAUNCHER}",
            "Exit Updater successfully!",
        ]
        # The three web-view folders come first; none exists here.
        test.assertEqual([line for line in lines[:12] if line.startswith("Running")], [
            f'Running remove web view directory for dir name: "{name}"'
            for name in ("com.kiosk", "com.kiosk.production", "velqa.launcher.production")])
        test.maxDiff = None
        test.assertEqual(lines[12:], expected)
        return temp

    def hand_to(self, user: int, registry=True):
        """Gives the sandbox to `user`; with `registry` false the registry store stays root's,
        so the user can read its keys but not write them."""
        for folder, _, files in os.walk(self.root):
            if not registry and pathlib.Path(folder).is_relative_to(self.platform_root):
                continue
            os.chown(folder, user, user)
            for name in files:
                os.chown(os.path.join(folder, name), user, user)

    def reg(self, *args, check=True):
        return subprocess.run([BIN_DIR / "velqa-reg", *args], env=self.env, check=check,
                              capture_output=True, text=True)

    def display_version(self) -> str:
        return self.reg("query", UNINSTALL_KEY, "/v", "DisplayVersion").stdout

    def run_update(self, url: str, version: str = "2.0.0", pid: str = "abc", install=None,
                   program="velqa-update", timeout=60, cwd=None, as_nobody=False):
        install = str(self.install) if install is None else install
        prefix = ["setpriv", f"--reuid={NOBODY}", f"--regid={NOBODY}", "--clear-groups"] \
            if as_nobody else []
        return subprocess.run([*prefix, BIN_DIR / program, install, url, version, pid],
                              env=self.env, capture_output=True, text=True, timeout=timeout,
                              cwd=cwd)

    def hand_to_nobody(self):
        """Gives the whole sandbox to the unprivileged user, who then runs the update."""
        os.chmod(self.root, 0o755)
        for folder, dirs, files in os.walk(self.root):
            for name in [folder, *(os.path.join(folder, n) for n in dirs + files)]:
                os.lchown(name, NOBODY, NOBODY)

    def temporary_directories(self):
        return sorted(p for p in self.tmp.iterdir() if p.name.startswith(".velqa-launcher-update-"))

    def close(self):
        shutil.rmtree(self.root, ignore_errors=True)
