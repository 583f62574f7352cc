"""Fixtures for runs of the update programs: a sample installation, a signed package, a
certificate authority trusted only for the run, a stand-in registry and a loopback server."""

import http.server
import io
import os
import pathlib
import shutil
import socketserver
import struct
import subprocess
import tempfile
import threading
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


class Server:
    """Serves path -> (status, body) on 127.0.0.1 and records the paths asked for."""

    def __init__(self, routes: dict):
        self.routes, self.requests = routes, []
        outer = self

        class Handler(http.server.BaseHTTPRequestHandler):
            def do_GET(self):
                outer.requests.append(self.path)
                status, body = outer.routes.get(self.path, (404, b"<html>not found</html>"))
                self.send_response(status)
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                self.wfile.write(body)

            def log_message(self, *args):
                pass

        self.httpd = socketserver.ThreadingTCPServer(("127.0.0.1", 0), Handler)
        self.httpd.daemon_threads = True
        self.port = self.httpd.server_address[1]
        threading.Thread(target=self.httpd.serve_forever, daemon=True).start()

    def url(self, path: str) -> str:
        return f"http://127.0.0.1:{self.port}{path}"

    def close(self):
        self.httpd.shutdown()
        self.httpd.server_close()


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
        (self.install / "_up_" / "res").mkdir(parents=True)
        (self.install / "_up_" / "res" / "old.dat").write_bytes(b"old")
        (self.install / LAUNCHER).write_bytes(b"old launcher")
        (self.install / "keep.txt").write_text("not in the package")
        (self.install / "shared.txt").write_text("old")
        (self.install / SHORTCUT).write_bytes(shell_link(arguments))

    def signed_launcher(self) -> bytes:
        path = self.root / "new-launcher"
        path.write_bytes(launcher_script(self.marker))
        self.ca.sign(path)
        return path.read_bytes()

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
