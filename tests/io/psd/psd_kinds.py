#!/usr/bin/python3
"""Prints each layer of a PSD or PSB file as psd_tools reads it, in the order
psd_tree.py does (bottom first, every group after its members):
kind|layer id|protection flags
and last a line "merged|1" when the version-info resource says the file has
a real merged image (or has no such resource), "merged|0" otherwise."""
import sys

from psd_tools import PSDImage
from psd_tools.constants import Resource, Tag


def walk(group, out):
    for layer in group:
        if layer.is_group():
            walk(layer, out)
        locks = layer._record.tagged_blocks.get_data(Tag.PROTECTED_SETTING)
        out.append("%s|%d|%d" % (layer.kind, layer.layer_id, int(locks) if locks is not None else 0))


def main():
    psd = PSDImage.open(sys.argv[1])
    out = []
    walk(psd, out)
    info = psd.image_resources.get_data(Resource.VERSION_INFO)
    out.append("merged|%d" % (1 if info is None or info.has_composite else 0))
    print("\n".join(out))


if __name__ == "__main__":
    main()
