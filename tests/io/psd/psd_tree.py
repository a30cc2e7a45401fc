#!/usr/bin/python3
"""Prints the layer tree of a PSD or PSB file as psd_tools reads it, one layer
a line, bottom layer first and every group right after its members:
kind|depth|name|visible|opacity|blend|clipping|left,top,right,bottom|mask
The PSD importer tests compare their own tree with this output."""
import sys

from psd_tools import PSDImage


def walk(group, depth, out):
    for layer in group:  # psd_tools lists members bottom first
        if layer.is_group():
            walk(layer, depth + 1, out)
        mask = layer.mask
        mask_text = "-"
        if mask is not None and mask.width > 0 and mask.height > 0:
            mask_text = "%d,%d,%d,%d" % (mask.left, mask.top, mask.right, mask.bottom)
        record = layer._record
        # An inverted rectangle is an empty one; the layer model stores it so.
        right = max(record.right, record.left)
        bottom = max(record.bottom, record.top)
        out.append("|".join([
            "group" if layer.is_group() else "layer",
            str(depth),
            # psd_tools leaves surrogate pairs of names unjoined.
            layer.name.encode("utf-16-le", "surrogatepass").decode("utf-16-le"),
            "1" if layer.visible else "0",
            str(record.opacity),
            record.blend_mode.value.decode("latin-1") if not layer.is_group() else "-",
            "1" if record.clipping else "0",
            "%d,%d,%d,%d" % (record.left, record.top, right, bottom) if not layer.is_group() else "-",
            mask_text,
        ]))


def main():
    psd = PSDImage.open(sys.argv[1])
    out = []
    walk(psd, 0, out)
    for line in out:
        print(line)


if __name__ == "__main__":
    main()
