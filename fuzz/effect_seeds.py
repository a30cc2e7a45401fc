#!/usr/bin/python3
"""Writes seeds for the psd-effects fuzz target: the effect blocks ("lfx2",
"lmfx", "lfxs", "lrFX"), fill, shape-stroke, placed-layer and type blocks and the pattern
and linked-file blocks of the PSD files in a folder, and a layer-style
library built around each effect descriptor block.
usage: effect_seeds.py FIXTURES_DIR OUT_DIR"""
import os
import struct
import sys


def blocks(data):
    for key in (b"lfx2", b"lmfx", b"lfxs", b"lrFX", b"GdFl", b"PtFl", b"SoCo", b"vstk", b"SoLd", b"SoLE", b"PlLd", b"TySh",
                b"Patt", b"lnk2", b"lnk3", b"lnkE", b"lnkD"):
        at = 0
        while True:
            at = data.find(b"8BIM" + key, at)
            if at < 0 or at + 12 > len(data):
                break
            length = struct.unpack(">I", data[at + 8:at + 12])[0]
            yield key.decode(), data[at + 12:at + 12 + length]
            at += 12


def unicode(text):
    return struct.pack(">I", len(text)) + text.encode("utf-16-be")


def library(descriptor):
    identity = (unicode("") + struct.pack(">I", 0) + b"null" + struct.pack(">I", 1) + struct.pack(">I", 0) +
                b"IdntTEXT" + unicode("seed"))
    body = struct.pack(">I", 16) + identity + struct.pack(">I", 16) + descriptor
    return (struct.pack(">H", 2) + b"8BSL" + struct.pack(">H", 3) + struct.pack(">I", 0) + struct.pack(">I", 1) +
            struct.pack(">I", len(body)) + body)


def main():
    source, out = sys.argv[1], sys.argv[2]
    seen = set()
    for folder, _, files in os.walk(source):
        for name in sorted(files):
            if not name.lower().endswith(".psd"):
                continue
            with open(os.path.join(folder, name), "rb") as f:
                data = f.read()
            for key, block in blocks(data):
                if block in seen or len(block) > 65536:
                    continue
                seen.add(block)
                stem = os.path.join(out, "%s-%d" % (key, len(seen)))
                with open(stem, "wb") as f:
                    f.write(block)
                if key in ("lfx2", "lmfx", "lfxs") and len(block) > 8:
                    with open(stem + ".asl", "wb") as f:
                        f.write(library(block[8:]))


if __name__ == "__main__":
    main()
