#!/usr/bin/env python3
"""Writes the archive fixtures of the zip tests into the given directory.

Archives come from Info-ZIP's zip where it can make them; Python's zipfile writes the names that
zip refuses; byte-patched copies show damaged archives. Everything is deterministic.
"""
import os
import random
import shutil
import struct
import subprocess
import sys
import zipfile

out = os.path.abspath(sys.argv[1])
tree = os.path.join(out, "tree")


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def make_tree():
    rng = random.Random(1102)
    shutil.rmtree(tree, ignore_errors=True)
    write(os.path.join(tree, "hello.txt"), b"hello, package\n" * 20)
    write(os.path.join(tree, "sub", "deep", "a.txt"), b"a" * 1000)
    # Several buffers' worth, half repetitive text and half noise, so every method streams in
    # many steps.
    text = b"".join(b"line %d of the large file\n" % i for i in range(40000))
    noise = rng.randbytes(600 * 1024)
    write(os.path.join(tree, "big.bin"), text + noise)
    write(os.path.join(tree, "noise.bin"), rng.randbytes(200 * 1024))
    write(os.path.join(tree, "empty.txt"), b"")
    os.makedirs(os.path.join(tree, "emptydir"), exist_ok=True)
    os.symlink("hello.txt", os.path.join(tree, "link"))


def zip_tool(name, *args, files=("hello.txt", "sub", "big.bin", "empty.txt", "emptydir")):
    target = os.path.join(out, name)
    if os.path.exists(target):
        os.remove(target)
    subprocess.run(["zip", "-q", "-X", "-r", *args, target, *files], cwd=tree, check=True)


def zipfile_archive(name, entries):
    """entries: (name, data) pairs, written deflated by zipfile, names as given."""
    with zipfile.ZipFile(os.path.join(out, name), "w", zipfile.ZIP_DEFLATED) as archive:
        for entry_name, data in entries:
            info = zipfile.ZipInfo(entry_name, date_time=(2024, 1, 1, 0, 0, 0))
            info.compress_type = zipfile.ZIP_DEFLATED
            archive.writestr(info, data)


def patched(source, name, patch):
    data = bytearray(open(os.path.join(out, source), "rb").read())
    patch(data)
    write(os.path.join(out, name), bytes(data))


def replace_all(old, new):
    def patch(data):
        assert len(old) == len(new) and data.count(old) == 2
        data[:] = data.replace(old, new)
    return patch


def central_offset(data):
    return data.rfind(b"PK\x01\x02")


def set_u16(data, offset, value):
    data[offset:offset + 2] = struct.pack("<H", value)


def set_u32(data, offset, value):
    data[offset:offset + 4] = struct.pack("<I", value)


def main():
    os.makedirs(out, exist_ok=True)
    make_tree()

    zip_tool("stored.zip", "-0")
    zip_tool("deflate.zip")
    zip_tool("bzip2.zip", "-Z", "bzip2")
    zip_tool("zip64.zip", "-fz")
    zip_tool("encrypted.zip", "-P", "secret", files=("hello.txt",))
    zip_tool("symlink.zip", "-y", files=("hello.txt", "link"))
    for piece in ("split.zip", "split.z01", "split.z02", "split.z03", "split.z04"):
        if os.path.exists(os.path.join(out, piece)):
            os.remove(os.path.join(out, piece))
    zip_tool("split.zip", "-0", "-s", "64k", files=("noise.bin",))
    zip_tool("hello.zip", files=("hello.txt",))
    zip_tool("hello_bzip2.zip", "-Z", "bzip2", files=("hello.txt",))

    # Written to a pipe, zip cannot go back to fill in the local headers' sizes: they stay zero,
    # with the real ones in a data descriptor after the data and in the central directory.
    with open(os.path.join(out, "streamed.zip"), "wb") as streamed:
        subprocess.run("zip -q -X - hello.txt big.bin | cat", shell=True, cwd=tree, stdout=streamed,
                       check=True)

    zipfile_archive("name_dotdot.zip", [("../x", b"x")])
    zipfile_archive("name_inner_dotdot.zip", [("a/../x", b"x")])
    zipfile_archive("name_climb.zip", [("a/../../x", b"x")])
    zipfile_archive("name_absolute.zip", [("/abs", b"x")])
    zipfile_archive("name_drive.zip", [("C:\\x", b"x")])
    zipfile_archive("name_backslash_climb.zip", [("a\\..\\..\\x", b"x")])
    zipfile_archive("name_backslash.zip", [("dir\\file.txt", b"x")])
    zipfile_archive("name_unc.zip", [("\\\\server\\share\\x", b"x")])
    zipfile_archive("name_nul.zip", [("aQb", b"x")])
    patched("name_nul.zip", "name_nul.zip", replace_all(b"aQb", b"a\0b"))
    zipfile_archive("name_utf8.zip", [("grüße/ünï.txt", b"utf8")])
    zipfile_archive("name_bad_utf8.zip", [("ü_badQ.txt", b"bad")])
    patched("name_bad_utf8.zip", "name_bad_utf8.zip", replace_all(b"badQ", b"bad\xff"))
    zipfile_archive("name_cp437.zip", [("cafQ.txt", b"cp437")])
    patched("name_cp437.zip", "name_cp437.zip", replace_all(b"cafQ", b"caf\x82"))
    zipfile_archive("stops_at_first_error.zip",
                    [("first.txt", b"first"), ("../x", b"x"), ("after.txt", b"after")])

    hello = open(os.path.join(out, "hello.zip"), "rb").read()
    central = central_offset(hello)

    def bad_crc(data):
        set_u32(data, 14, 0x12345678)
        set_u32(data, central + 16, 0x12345678)

    def method_14(data):
        set_u16(data, 8, 14)
        set_u16(data, central + 10, 14)

    def bad_deflate_data(data):
        name_size, extra_size = struct.unpack_from("<HH", data, 26)
        data[30 + name_size + extra_size] = 0xFF  # block type 3, which deflate does not have

    def short_compressed_size(data):
        size = struct.unpack_from("<I", data, central + 20)[0]
        set_u32(data, central + 20, size // 2)

    def wrong_local_sizes(data):
        set_u32(data, 18, 1)
        set_u32(data, 22, 0xFFFFFFFF)

    def local_signature(data):
        data[0:4] = b"PK\x09\x09"

    def central_signature(data):
        data[central:central + 4] = b"PK\x09\x09"

    def directory_outside(data):
        set_u32(data, data.rfind(b"PK\x05\x06") + 16, 0x7FFFFFF0)

    def entry_outside(data):
        set_u32(data, central + 42, 0x7FFFFFF0)

    patched("hello.zip", "bad_crc.zip", bad_crc)
    patched("hello.zip", "method_14.zip", method_14)
    patched("hello.zip", "bad_deflate_data.zip", bad_deflate_data)
    patched("hello.zip", "short_compressed_size.zip", short_compressed_size)
    patched("hello.zip", "wrong_local_sizes.zip", wrong_local_sizes)
    patched("hello.zip", "bad_local_signature.zip", local_signature)
    patched("hello.zip", "bad_central_signature.zip", central_signature)
    patched("hello.zip", "directory_outside.zip", directory_outside)
    patched("hello.zip", "entry_outside.zip", entry_outside)
    deflate = open(os.path.join(out, "deflate.zip"), "rb").read()
    write(os.path.join(out, "truncated_half.zip"), deflate[: len(deflate) // 2])
    write(os.path.join(out, "truncated_tail.zip"), deflate[:-10])
    write(os.path.join(out, "error_page.zip"), b"<html><body>502 Bad Gateway</body></html>\n")
    write(os.path.join(out, "empty.zip"), b"")


main()
