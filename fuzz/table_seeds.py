"""Seeds from a test's tables: writes each C++ string literal of the given sources, and each
brace group of literals joined by NUL bytes (a row's arguments, an input with its base), as one
file of the output folder.

    python3 table_seeds.py <out-folder> <source.cpp>...
"""

import hashlib
import pathlib
import re
import sys

LITERAL = r'(?:R"\((?:.|\n)*?\)"|"(?:[^"\\\n]|\\.)*")'
# Adjacent literals are one text, as the compiler joins them.
TEXT = re.compile(LITERAL + r"(?:\s*" + LITERAL + r")*")
GROUP = re.compile(r"\{\s*(" + TEXT.pattern + r"(?:\s*,\s*" + TEXT.pattern + r")*)?\s*\}")
ESCAPES = {"n": b"\n", "t": b"\t", "r": b"\r", "0": b"\0", "\\": b"\\", '"': b'"', "'": b"'",
           "?": b"?", "a": b"\a", "b": b"\b", "f": b"\f", "v": b"\v"}


def decode(literal: str) -> bytes:
    if literal.startswith('R"('):
        return literal[3:-2].encode()
    body, out, i = literal[1:-1], b"", 0
    while i < len(body):
        if body[i] != "\\":
            out += body[i].encode()
            i += 1
        elif body[i + 1] == "x":
            digits = re.match(r"[0-9a-fA-F]+", body[i + 2:]).group()
            out += bytes([int(digits, 16) & 0xFF])
            i += 2 + len(digits)
        else:
            out += ESCAPES.get(body[i + 1], body[i + 1].encode())
            i += 2
    return out


def text_value(match: str) -> bytes:
    return b"".join(decode(part) for part in re.findall(LITERAL, match))


def seeds(source: str):
    for match in TEXT.finditer(source):
        yield text_value(match.group())
    for group in GROUP.finditer(source):
        texts = TEXT.findall(group.group(1) or "")
        yield b"\0".join(text_value(text) for text in texts)


def main():
    out = pathlib.Path(sys.argv[1])
    out.mkdir(parents=True, exist_ok=True)
    count = 0
    for source in sys.argv[2:]:
        for seed in seeds(pathlib.Path(source).read_text(encoding="utf-8", errors="replace")):
            (out / hashlib.sha1(seed).hexdigest()).write_bytes(seed)
            count += 1
    print(f"{count} seeds from {len(sys.argv) - 2} table files")


if __name__ == "__main__":
    main()
