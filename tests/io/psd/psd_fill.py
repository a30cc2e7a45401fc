#!/usr/bin/python3
"""Prints each layer's fill opacity (0-255, or "-" without a fill-opacity
block) as psd_tools reads it, one layer a line, bottom layer first:
name|fill"""
import sys

from psd_tools import PSDImage
from psd_tools.constants import Tag

sys.dont_write_bytecode = True  # the tree stays clean
from psd_walk import leaves  # noqa: E402


def main():
    psd = PSDImage.open(sys.argv[1])
    for layer in leaves(psd):
        fill = layer.tagged_blocks.get_data(Tag.BLEND_FILL_OPACITY)
        print("%s|%s" % (layer.name, "-" if fill is None else int(fill)))


if __name__ == "__main__":
    main()
