#!/usr/bin/python3
"""Writes psd_tools' rendering of every layer that stores no pixels of its own
(gradient, pattern, solid-colour and shape fills, neither clipped nor with
effects, which psd_tools draws into the same image) over the whole canvas into a
folder: <index>.rgba (straight RGBA8, canvas size), with one line per layer on
standard output: index|name|kind. Indices count the non-group layers bottom
first, from 1."""
import os
import sys
import warnings

from psd_tools import PSDImage

sys.dont_write_bytecode = True  # the tree stays clean
from psd_walk import leaves  # noqa: E402


def main():
    warnings.filterwarnings("ignore")
    psd = PSDImage.open(sys.argv[1])
    out_dir = sys.argv[2]
    index = 0
    for layer in leaves(psd):
        index += 1
        if layer.has_pixels() or layer.clipping_layer or layer.has_effects():
            continue
        if layer.kind not in ("gradientfill", "patternfill", "solidcolorfill", "shape"):
            continue
        try:
            image = layer.composite(viewport=psd.viewbox)
        except Exception:
            continue
        if image is None:
            continue
        with open(os.path.join(out_dir, "%d.rgba" % index), "wb") as f:
            f.write(image.convert("RGBA").tobytes())
        print("%d|%s|%s" % (index, layer.name, layer.kind))


if __name__ == "__main__":
    main()
