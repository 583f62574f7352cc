"""Makes the signed programs for the code-signature tests: the probe signed with a throwaway
code-signing certificate, and a copy changed by one byte after signing."""

import pathlib
import subprocess
import sys
import tempfile


def main(probe: pathlib.Path, out: pathlib.Path):
    out.mkdir(parents=True, exist_ok=True)
    with tempfile.TemporaryDirectory() as work:
        key, cert = pathlib.Path(work) / "key.pem", pathlib.Path(work) / "cert.pem"
        subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "30",
                        "-subj", "/CN=Velqa Test Signer", "-keyout", key, "-out", cert,
                        "-addext", "extendedKeyUsage=codeSigning"],
                       check=True, capture_output=True)
        signed = out / "signed.exe"
        signed.unlink(missing_ok=True)
        subprocess.run(["osslsigncode", "sign", "-certs", cert, "-key", key, "-h", "sha256",
                        "-in", probe, "-out", signed], check=True, capture_output=True)
    data = bytearray(signed.read_bytes())
    data[len(data) // 2] ^= 0xFF  # inside the code, far from the headers and the signature
    (out / "tampered.exe").write_bytes(data)


if __name__ == "__main__":
    main(pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2]))
