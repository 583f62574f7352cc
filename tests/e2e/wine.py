"""Running the Windows build's programs under Wine for the end-to-end tests: the build's own Wine
prefix, Windows paths for the sandbox's folders, Wine's own registry and Authenticode signing."""

import pathlib
import subprocess

import fixture

SOURCE_DIR = pathlib.Path(__file__).resolve().parents[2]
WINE_RUN = SOURCE_DIR / "scripts" / "wine-run.sh"


def run(*args, timeout=120, check=False, **options) -> subprocess.CompletedProcess:
    """A program under Wine, its output taken as UTF-8 text."""
    return subprocess.run([WINE_RUN, *map(str, args)], capture_output=True, text=True,
                          encoding="utf-8", errors="replace", timeout=timeout, check=check,
                          **options)


def warm_up():
    """Starts Wine's services, when they are not running yet, with no pipe of ours: the services
    a first program starts stay on, and would hold its output open for as long."""
    subprocess.run([WINE_RUN, "cmd", "/c", "exit"], stdin=subprocess.DEVNULL,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=300, check=True)


def start(*args) -> fixture.Started:
    return fixture.Started([WINE_RUN, *map(str, args)])


def windows_path(path: pathlib.Path) -> str:
    """The path under which a Windows program sees a host path: Wine maps Z: to the root."""
    return "Z:" + str(path).replace("/", "\\")


def host_path(windows: str) -> pathlib.Path:
    return pathlib.Path(run("winepath", "-u", windows, check=True).stdout.strip())


def environment_value(name: str) -> str:
    return run("cmd", "/c", f"echo %{name}%", check=True).stdout.strip()


def reg(*args, check=True) -> subprocess.CompletedProcess:
    return run("reg", *args, check=check)


def sign(program: pathlib.Path, signed: pathlib.Path, ca: fixture.CertificateAuthority):
    """An Authenticode signature over the program by the authority's code-signing certificate."""
    subprocess.run(["osslsigncode", "sign", "-certs", ca.signer_cert, "-key", ca.signer_key,
                    "-ac", ca.cert, "-h", "sha256", "-in", program, "-out", signed],
                   check=True, capture_output=True)
