#!/usr/bin/python3
"""Prints the layer tree of a PSD or PSB file as psd_tools reads it, one layer
a line, bottom layer first and every group right after its members:
kind|depth|name|visible|opacity|blend|clipping|left,top,right,bottom|mask
The PSD importer tests compare their own tree with this output.

Where the importer draws what the file leaves to its reader, the rectangles
are the ones the drawn layer has: a shape layer whose vector mask lets its
colour through past the stored pixels (a density below full, or a feather)
covers the canvas; a user mask rendered together with a vector mask is the
real user mask, over its own rectangle; a feathered user mask grows by the
blur's reach, three deviations on every side."""
import math
import sys

from psd_tools import PSDImage


def enabled_vector_mask(layer):
    return layer.has_vector_mask() and not layer.vector_mask.disabled and len(layer.vector_mask.paths) > 0


def mask_rectangle(layer):
    data = layer._record.mask_data
    mask = layer.mask
    if mask is None or mask.width <= 0 or mask.height <= 0:
        return None
    box = [mask.left, mask.top, mask.right, mask.bottom]
    real_samples = any(c.id == -3 and c.length > 2 for c in layer._record.channel_info)
    if data.flags.user_mask_from_render and enabled_vector_mask(layer) and data.real_flags is not None \
            and not data.real_flags.mask_disabled and real_samples \
            and data.real_right > data.real_left and data.real_bottom > data.real_top:
        box = [data.real_left, data.real_top, data.real_right, data.real_bottom]
    feather = data.parameters.user_mask_feather if data.parameters is not None else None
    if feather:
        reach = math.ceil(3 * min(feather, 1000.0))
        box = [box[0] - reach, box[1] - reach, box[2] + reach, box[3] + reach]
    return box


def spreads_over_canvas(layer):
    data = layer._record.mask_data
    if b"SoCo" not in layer.tagged_blocks or not enabled_vector_mask(layer) or data is None \
            or data.parameters is None or layer._record.channel_info is None:
        return False
    if all(c.length <= 2 for c in layer._record.channel_info):
        return False  # no stored pixels: drawn from the colour, whatever the mask
    density = data.parameters.vector_mask_density
    feather = data.parameters.vector_mask_feather
    return (density is not None and density != 255) or bool(feather)


def walk(group, depth, out, canvas):
    for layer in group:  # psd_tools lists members bottom first
        if layer.is_group():
            walk(layer, depth + 1, out, canvas)
        box = mask_rectangle(layer)
        mask_text = "%d,%d,%d,%d" % tuple(box) if box else "-"
        record = layer._record
        # An inverted rectangle is an empty one; the layer model stores it so.
        right = max(record.right, record.left)
        bottom = max(record.bottom, record.top)
        left, top = record.left, record.top
        if not layer.is_group() and spreads_over_canvas(layer):
            left, top, right, bottom = 0, 0, canvas[0], canvas[1]
        out.append("|".join([
            "group" if layer.is_group() else "layer",
            str(depth),
            # psd_tools leaves surrogate pairs of names unjoined.
            layer.name.encode("utf-16-le", "surrogatepass").decode("utf-16-le"),
            "1" if layer.visible else "0",
            str(record.opacity),
            record.blend_mode.value.decode("latin-1") if not layer.is_group() else "-",
            "1" if record.clipping else "0",
            "%d,%d,%d,%d" % (left, top, right, bottom) if not layer.is_group() else "-",
            mask_text,
        ]))


def main():
    psd = PSDImage.open(sys.argv[1])
    out = []
    walk(psd, 0, out, (psd.width, psd.height))
    for line in out:
        print(line)


if __name__ == "__main__":
    main()
