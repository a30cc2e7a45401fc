#!/usr/bin/python3
"""Prints the layer effects of a PSD file as psd_tools reads its effect
descriptor blocks ("lfx2", "lmfx", "lfxs"), one effect a line, layers in
record order (bottom first):
layer|kind|enabled|blend|opacity|r,g,b|size|distance|angle
An effect is enabled when its own switch and the layer's master switch
("masterFXSwitch") are both on. Numbers are printed with two decimals, "-" where the kind has no such field;
a line "--" ends each layer.
The PSD importer tests compare their own effect lists with this output
(psd_effects.py is the export tests' shorter reading)."""
import sys

from psd_tools import PSDImage
from psd_tools.constants import Tag
from psd_tools.psd.descriptor import Descriptor, List

KINDS = {
    b"DrSh": "DropShadow", b"IrSh": "InnerShadow", b"OrGl": "OuterGlow",
    b"IrGl": "InnerGlow", b"ebbl": "BevelEmboss", b"ChFX": "Satin",
    b"SoFi": "ColorOverlay", b"GrFl": "GradientOverlay",
    b"patternFill": "PatternOverlay", b"FrFX": "Stroke",
}
BLEND_KEY = {"BevelEmboss": b"hglM"}
OPACITY_KEY = {"BevelEmboss": b"hglO"}
COLOR_KEY = {"BevelEmboss": b"hglC"}
SIZE_KEYS = {"Stroke": (b"Sz  ",)}
ANGLE_KINDS = {"DropShadow", "InnerShadow", "BevelEmboss", "Satin"}
DISTANCE_KINDS = {"DropShadow", "InnerShadow", "Satin"}
SIZE_KINDS = {"DropShadow", "InnerShadow", "OuterGlow", "InnerGlow", "BevelEmboss", "Satin", "Stroke"}
COLOR_KINDS = {"DropShadow", "InnerShadow", "OuterGlow", "InnerGlow", "BevelEmboss", "Satin", "ColorOverlay"}


def number(item, key):
    value = item.get(key)
    if value is None:
        return None
    return float(getattr(value, "value", value))


def fmt(value):
    return "-" if value is None else "%.2f" % value


def color(item, key):
    value = item.get(key)
    if not isinstance(value, Descriptor):
        return "-"
    channels = []
    for k in (b"Rd  ", b"Grn ", b"Bl  "):
        v = value.get(k)
        channels.append(int(max(0.0, min(255.0, float(v)))) if v is not None else 0)
    return "%d,%d,%d" % tuple(channels)


def effect_line(layer, kind, item, master):
    blend = item.get(BLEND_KEY.get(kind, b"Md  "))
    blend_text = blend.enum.decode("latin-1") if blend is not None else "-"
    opacity = number(item, OPACITY_KEY.get(kind, b"Opct"))
    enabled = item.get(b"enab")
    size = None
    if kind in SIZE_KINDS:
        for key in SIZE_KEYS.get(kind, (b"blur",)):
            size = number(item, key)
            if size is not None:
                break
    return "|".join([
        layer, kind, "1" if master and (enabled is None or bool(enabled)) else "0", blend_text,
        fmt(opacity),
        color(item, COLOR_KEY.get(kind, b"Clr ")) if kind in COLOR_KINDS else "-",
        fmt(size),
        fmt(number(item, b"Dstn")) if kind in DISTANCE_KINDS else "-",
        fmt(number(item, b"lagl")) if kind in ANGLE_KINDS else "-",
    ])


def main():
    psd = PSDImage.open(sys.argv[1])
    # The records themselves: psd_tools' layer tree can list clipped layers twice.
    for record in psd._record.layer_and_mask_information.layer_info.layer_records:
        blocks = record.tagged_blocks
        if blocks is None:
            continue
        name = record.name
        if Tag.UNICODE_LAYER_NAME in blocks:
            name = blocks.get_data(Tag.UNICODE_LAYER_NAME)
        for tag in (Tag.OBJECT_BASED_EFFECTS_LAYER_INFO, Tag.OBJECT_BASED_EFFECTS_LAYER_INFO_V0,
                    Tag.OBJECT_BASED_EFFECTS_LAYER_INFO_V1):
            if tag not in blocks:
                continue
            data = blocks.get_data(tag)
            master = bool(data.get(b"masterFXSwitch", True))
            for key in data:
                value = data[key]
                items = value if isinstance(value, List) else [value]
                for item in items:
                    if isinstance(item, Descriptor) and item.classID in KINDS:
                        print(effect_line(name, KINDS[item.classID], item, master))
            print("--")
            break


if __name__ == "__main__":
    main()
