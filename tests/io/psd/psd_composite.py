#!/usr/bin/python3
"""Writes psd_tools' own composite of a PSD file's layers (not its merged
image) as straight RGBA8 to the second argument."""
import sys

from psd_tools import PSDImage


def main():
    psd = PSDImage.open(sys.argv[1])
    image = psd.composite(force=True).convert("RGBA")
    with open(sys.argv[2], "wb") as f:
        f.write(image.tobytes())


if __name__ == "__main__":
    main()
