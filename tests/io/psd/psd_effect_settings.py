#!/usr/bin/python3
"""Prints the contour, gradient and glow settings psd_tools reads from the
effect descriptors ("lfx2") of each layer of a PSD or PSB file, one effect a
line, in the order the descriptor holds them:
class|key=value|...
with, where the effect has them:
  TrnS=, MpgS=   a contour: name@x,y;x,y... (points as stored, 0..255)
  Grad=          CstS:loc/r,g,b;...:midpoints:loc/opacity;...:midpoints, a
                 span's midpoint being the "Mdpn" of the stop that closes it
                 and an opacity the stop's byte; or ClNs:seed,roughness,model,
                 minimum,maximum,restrict,transparency
  Type=          a gradient's form
  GlwT=, glwS=   a glow's technique and source (glows only)
  ShdN=, Inpr=   a glow's jitter and range, percent (glows only)
  Rvrs=          a glow's or gradient's reversal
Numbers are printed with up to two decimals."""
import sys

from psd_tools import PSDImage
from psd_tools.constants import Tag
from psd_tools.psd.descriptor import Descriptor, List

KINDS = (b"DrSh", b"IrSh", b"OrGl", b"IrGl", b"ebbl", b"ChFX", b"SoFi", b"GrFl", b"patternFill", b"FrFX")


def num(value):
    value = float(getattr(value, "value", value))
    text = ("%.2f" % value).rstrip("0").rstrip(".")
    return "0" if text == "-0" else text


def text(value):
    return str(getattr(value, "value", value)).rstrip("\0")


def enum(value):
    return value.enum.decode("latin-1")


def contour(item):
    points = ";".join("%s,%s" % (num(p[b"Hrzn"]), num(p[b"Vrtc"])) for p in item[b"Crv "])
    return "%s@%s" % (text(item[b"Nm  "]), points)


def gradient(item):
    if enum(item[b"GrdF"]) == "ClNs":
        values = [str(int(item[b"RndS"])), str(int(item[b"Smth"])), enum(item[b"ClrS"])]
        values += [",".join(str(int(v)) for v in item[key]) for key in (b"Mnm ", b"Mxm ")]
        values += ["1" if bool(item[key]) else "0" for key in (b"VctC", b"ShTr")]
        return "ClNs:" + ",".join(values)
    colours = item[b"Clrs"]
    stops = ";".join("%d/%s" % (int(s[b"Lctn"]), ",".join(num(s[b"Clr "][k]) for k in (b"Rd  ", b"Grn ", b"Bl  ")))
                     for s in colours)
    spans = ",".join(str(int(s[b"Mdpn"])) for s in list(colours)[1:])
    transparency = item[b"Trns"]
    opacities = ";".join("%d/%d" % (int(s[b"Lctn"]), int(float(s[b"Opct"].value) / 100.0 * 255.0 + 1e-9))
                         for s in transparency)
    opacity_spans = ",".join(str(int(s[b"Mdpn"])) for s in list(transparency)[1:])
    return "CstS:%s:%s:%s:%s" % (stops, spans, opacities, opacity_spans)


def line(item):
    values = [item.classID.decode("latin-1")]
    for key in (b"TrnS", b"MpgS"):
        if isinstance(item.get(key), Descriptor):
            values.append("%s=%s" % (key.decode().strip(), contour(item[key])))
    if isinstance(item.get(b"Grad"), Descriptor):
        values.append("Grad=" + gradient(item[b"Grad"]))
    glow = item.classID in (b"OrGl", b"IrGl")
    for key in (b"Type", b"GlwT", b"glwS"):
        if key in item and (glow or key == b"Type"):
            values.append("%s=%s" % (key.decode(), enum(item[key])))
    for key in (b"ShdN", b"Inpr"):
        if key in item and glow:
            values.append("%s=%s" % (key.decode(), num(item[key])))
    if b"Rvrs" in item:
        values.append("Rvrs=%d" % bool(item[b"Rvrs"]))
    return "|".join(values)


def main():
    psd = PSDImage.open(sys.argv[1])
    for record in psd._record.layer_and_mask_information.layer_info.layer_records:
        blocks = record.tagged_blocks
        if blocks is None or Tag.OBJECT_BASED_EFFECTS_LAYER_INFO not in blocks:
            continue
        data = blocks.get_data(Tag.OBJECT_BASED_EFFECTS_LAYER_INFO)
        for key in data:
            value = data[key]
            for item in value if isinstance(value, List) else [value]:
                if isinstance(item, Descriptor) and item.classID in KINDS:
                    print(line(item))


if __name__ == "__main__":
    main()
