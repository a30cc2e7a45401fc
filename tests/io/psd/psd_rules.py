#!/usr/bin/python3
"""Renders a PSD file from its layer records as the format defines them and
writes the result as straight sRGB RGBA8 to the second argument, printing
"width height rules". It is the reference for files with no real merged image
whose layers psd_tools' own composite draws wrongly, and covers only plain
documents: 8-bit RGB, visible normal layers (stored pixels, or a solid colour
with no stored pixels) with no effects, clipping or groups, masked by user
masks and vector masks with their densities and feathers. Anything else exits with 2.

A mask's density lightens only what the mask hides: m' = 1 - d * (1 - m).
A user mask rendered from other data ("user mask from render") stands beside
the real user mask, which is the one that is used. A vector mask covers each
pixel by the share of its area inside the path (16 x 16 samples a pixel)."""
import sys

import numpy as np
from PIL import Image
from scipy import ndimage
from skimage import draw
from psd_tools import PSDImage
from psd_tools.constants import BlendMode, ChannelID, ColorMode, Tag

SAMPLES = 16


class Unsupported(Exception):
    pass


def path_coverage(vector_mask, width, height):
    if vector_mask.disabled:
        return np.ones((height, width))
    paths = list(vector_mask.paths)
    if not paths:
        return np.full((height, width), float(vector_mask.initial_fill_rule))
    if vector_mask.initial_fill_rule or any(p.operation != 1 for p in paths):
        raise Unsupported("only subpaths combined over an empty start")
    inside = np.zeros((height * SAMPLES, width * SAMPLES), bool)
    for path in paths:
        knots = list(path)
        points = []
        for i, a in enumerate(knots):
            b = knots[(i + 1) % len(knots)]
            # Knots are (y, x) fractions of the canvas.
            p0, p1, p2, p3 = (np.array(k[::-1]) * [width, height] for k in (a.anchor, a.leaving, b.preceding, b.anchor))
            straight = np.allclose(p0, p1) and np.allclose(p2, p3)
            for t in [0.0] if straight else np.linspace(0, 1, 64, endpoint=False):
                points.append((1 - t) ** 3 * p0 + 3 * (1 - t) ** 2 * t * p1 + 3 * (1 - t) * t * t * p2 + t ** 3 * p3)
        # Samples whose centres lie inside (sample i's centre is at i + 0.5).
        corners = np.array(points) * SAMPLES - 0.5
        rows, columns = draw.polygon(corners[:, 1], corners[:, 0], inside.shape)
        inside[rows, columns] = True
    coverage = inside.reshape(height, SAMPLES, width, SAMPLES).mean((1, 3))
    return 1 - coverage if vector_mask.inverted else coverage


def with_density(mask, density):
    return mask if density is None else 1 - density / 255 * (1 - mask)


def user_mask(layer, width, height):
    data = layer._record.mask_data
    if data is None or data.flags.mask_disabled:
        return np.ones((height, width))
    rendered = data.flags.user_mask_from_render and data.real_flags is not None
    flags = data.real_flags if rendered else data.flags
    background = data.real_background_color if rendered else data.background_color
    if rendered:
        rect = (data.real_left, data.real_top, data.real_right, data.real_bottom)
        pixels = layer.topil(channel=ChannelID.REAL_USER_LAYER_MASK) if rect[2] > rect[0] and rect[3] > rect[1] else None
    else:
        rect = (data.left, data.top, data.right, data.bottom)
        pixels = layer.mask.topil() if rect[2] > rect[0] and rect[3] > rect[1] else None
    mask = np.full((height, width), background / 255)
    if pixels is not None:
        if flags.pos_relative_to_layer:
            raise Unsupported("a mask placed relative to its layer")
        full = np.full((rect[3] - rect[1], rect[2] - rect[0]), background / 255)
        full[:, :] = np.asarray(pixels.convert("L"), float) / 255
        x0, y0, x1, y1 = max(rect[0], 0), max(rect[1], 0), min(rect[2], width), min(rect[3], height)
        mask[y0:y1, x0:x1] = full[y0 - rect[1]:y1 - rect[1], x0 - rect[0]:x1 - rect[0]]
    if flags.invert_mask:
        mask = 1 - mask
    parameters = data.parameters
    return with_density(mask, parameters.user_mask_density if parameters else None)


def layer_paint(layer, width, height):
    paint = np.zeros((height, width, 4))
    stored = sum(c.length for c in layer._record.channel_info if c.id >= ChannelID.TRANSPARENCY_MASK)
    fill = layer.tagged_blocks.get_data(Tag.SOLID_COLOR_SHEET_SETTING) if layer.tagged_blocks else None
    if fill is not None and stored <= 2 * 4:
        colour = fill[b"Clr "]
        paint[...] = (colour[b"Rd  "], colour[b"Grn "], colour[b"Bl  "], 255)
        return paint
    if layer.kind not in ("pixel", "shape"):
        raise Unsupported(layer.kind)
    x0, y0, x1, y1 = layer.bbox
    if x1 > x0 and y1 > y0:
        pixels = layer.topil()
        if pixels is None:
            raise Unsupported("a fill with no stored pixels")
        pixels = np.asarray(pixels.convert("RGBA"), float)
        cx0, cy0, cx1, cy1 = max(x0, 0), max(y0, 0), min(x1, width), min(y1, height)
        paint[cy0:cy1, cx0:cx1] = pixels[cy0 - y0:cy1 - y0, cx0 - x0:cx1 - x0]
    return paint


def render(psd):
    if psd.color_mode != ColorMode.RGB or psd.depth != 8:
        raise Unsupported("not 8-bit RGB")
    width, height = psd.width, psd.height
    colour = np.zeros((height, width, 3))
    alpha = np.zeros((height, width))
    for layer in psd:
        if layer.is_group() or layer.clipping_layer or layer.blend_mode != BlendMode.NORMAL:
            raise Unsupported("groups, clipping or blend modes")
        if layer.has_effects() and any(e.enabled for e in layer.effects):
            raise Unsupported("effects")
        if not layer.visible:
            continue
        paint = layer_paint(layer, width, height)
        a = paint[..., 3] / 255 * user_mask(layer, width, height) * layer.opacity / 255
        if layer.has_vector_mask():
            data = layer._record.mask_data
            parameters = data.parameters if data is not None else None
            coverage = path_coverage(layer.vector_mask, width, height)
            if parameters and parameters.vector_mask_feather:
                # The feather is the blur's standard deviation.
                coverage = ndimage.gaussian_filter(coverage, parameters.vector_mask_feather, mode="nearest")
            a = a * with_density(coverage, parameters.vector_mask_density if parameters else None)
        fill = layer.tagged_blocks.get_data(Tag.BLEND_FILL_OPACITY) if layer.tagged_blocks else None
        if fill is not None:
            a = a * fill / 255
        under = alpha * (1 - a)
        alpha = a + under
        colour = np.where(alpha[..., None] > 0,
                          (paint[..., :3] * a[..., None] + colour * under[..., None]) / np.maximum(alpha, 1e-12)[..., None],
                          0)
    rgba = np.dstack([colour, alpha * 255])
    return Image.fromarray(np.clip(np.rint(rgba), 0, 255).astype(np.uint8), "RGBA")


def main():
    psd = PSDImage.open(sys.argv[1])
    try:
        image = render(psd)
    except Unsupported as e:
        print("unsupported:", e, file=sys.stderr)
        sys.exit(2)
    with open(sys.argv[2], "wb") as f:
        f.write(image.tobytes())
    print(image.width, image.height, "rules")


if __name__ == "__main__":
    main()
