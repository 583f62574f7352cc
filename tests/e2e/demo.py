"""A complete update against a local sample: a sample installation whose old launcher is a live
process, a signed package served on loopback, a certificate authority trusted only for this run,
a stand-in registry holding the uninstall entry; then the windowed updater, and what it did."""

import os
import shutil
import subprocess
import sys
import time

import fixture
from fixture import LAUNCHER, UNINSTALL_KEY
from xserver import XServer


def say(text):
    print(f"\n== {text}", flush=True)


def main():
    box = fixture.Sandbox()
    server = None
    display = None
    old_launcher = None
    try:
        say(f"sample installation in {box.install}")
        box.make_installation()
        box.reg("add", UNINSTALL_KEY, "/v", "DisplayVersion", "/t", "REG_SZ", "/d", "1.0.0", "/f")
        old_launcher = subprocess.Popen(["sleep", "600"])
        print(f"old launcher running as process {old_launcher.pid}")
        print("DisplayVersion before:", box.display_version().strip())

        package = fixture.make_package({
            "_up_/": b"", "_up_/res/new.dat": b"new resources", "shared.txt": b"new",
            LAUNCHER: box.signed_launcher(),
        })
        server = fixture.Server({"/releases/velqa-launcher-2.0.0.zip": (200, package)})
        url = server.url("/releases/velqa-launcher-2.0.0.zip")
        print(f"package served at {url} ({len(package)} bytes)")

        env = dict(box.env)
        if not env.get("DISPLAY"):
            display = XServer()
            env["DISPLAY"] = display.display
            print(f"no display: the window opens on a virtual one (Xvfb {display.display})")

        say("velqa-launcher-updater output")
        run = subprocess.run([fixture.BIN_DIR / "velqa-launcher-updater", str(box.install), url,
                              "2.0.0", str(old_launcher.pid)], env=env, text=True,
                             stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=120)
        print(run.stdout, end="")
        print(f"[exit code {run.returncode}]")

        say("what happened")
        time.sleep(0.5)
        ended = old_launcher.poll() is not None
        print("old launcher ended:", "yes" if ended else "no")
        print("new launcher started:", "yes" if box.marker.exists() else "no")
        print("DisplayVersion after:", box.display_version().strip())
        print("installation now holds:", ", ".join(sorted(p.name for p in box.install.iterdir())))
        return 0 if run.returncode == 0 and ended and box.marker.exists() else 1
    finally:
        if old_launcher and old_launcher.poll() is None:
            old_launcher.kill()
        if server:
            server.close()
        if display:
            display.close()
        box.close()


if __name__ == "__main__":
    sys.exit(main())
