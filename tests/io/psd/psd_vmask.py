#!/usr/bin/python3
"""Prints, for each pixel layer of a PSD file whose enabled vector mask is its
only mask (no raster mask, full opacity and fill), the layer's index among the
non-group layers (bottom first, from 1), its name and how many of its pixels
psd_tools' own composite of the layer leaves visible (alpha above 127):
index|name|visible|of
The vector-mask tests compare their own count with this one."""
import sys

import numpy as np
from psd_tools import PSDImage


def walk(group, out):
    for layer in group:
        if layer.is_group():
            walk(layer, out)
        else:
            out.append(layer)


def main():
    psd = PSDImage.open(sys.argv[1])
    layers = []
    walk(psd, layers)
    for index, layer in enumerate(layers, 1):
        vm = layer.vector_mask
        record = layer._record
        if vm is None or vm.disabled or layer.has_effects() or record.opacity != 255 or record.clipping:
            continue
        if layer.mask is not None and layer.mask.width > 0:
            continue
        if vm.initial_fill_rule and len(vm.paths) > 0:
            # psd_tools shows such a layer whole; the file's merged image
            # shows only its subpaths (the composite suite compares that).
            continue
        if layer.width == 0 or layer.height == 0 or not layer.is_visible():
            continue
        composite = np.array(layer.composite(layer.bbox))
        if composite.ndim != 3 or composite.shape[2] != 4:
            continue
        raw = np.array(layer.topil())
        if raw.shape[:2] != composite.shape[:2]:
            continue
        visible = int((composite[..., 3] > 127).sum())
        if visible == 0:
            continue  # psd_tools shows the layer as nothing (a fill opacity of 0)
        print("%d|%s|%d|%d" % (index, layer.name, visible,
                               composite.shape[0] * composite.shape[1]))


if __name__ == "__main__":
    main()
