#!/usr/bin/python3
"""Prints each artboard of a PSD or PSB file as psd_tools reads its "artb"
block, in file order: name|left top right bottom|background type|r g b
(the type 1 and colour 255 255 255 when the block names none)."""
import sys

from psd_tools import PSDImage
from psd_tools.constants import Tag


def main():
    psd = PSDImage.open(sys.argv[1])
    for layer in psd.descendants():
        data = None
        for tag in (Tag.ARTBOARD_DATA1, Tag.ARTBOARD_DATA2, Tag.ARTBOARD_DATA3):
            data = data or layer._record.tagged_blocks.get_data(tag)
        if data is None:
            continue
        rect = data[b"artboardRect"]
        colour = data.get(b"Clr ", {b"Rd  ": 255, b"Grn ": 255, b"Bl  ": 255})
        print("%s|%d %d %d %d|%d|%d %d %d" % (
            layer.name, *(round(float(rect[k])) for k in (b"Left", b"Top ", b"Rght", b"Btom")),
            int(data.get(b"artboardBackgroundType", 1)),
            *(round(float(colour[k])) for k in (b"Rd  ", b"Grn ", b"Bl  "))))


if __name__ == "__main__":
    main()
