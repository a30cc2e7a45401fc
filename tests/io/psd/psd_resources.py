#!/usr/bin/python3
"""Prints the document-level image resources of a PSD or PSB file as psd_tools
reads them, one kind a line (only the kinds the file has):
resolution|horizontal|unit|width unit|vertical|unit|height unit
guides|version|horizontal cycle|vertical cycle|position:direction,...
slices|version|group name|count|id:type:left,top,right,bottom,...
comps|count (of a record holding only its list)
channels|name,... (the extra channels beyond the colour ones)
The PSD resource tests compare their own reading with this output."""
import sys

from psd_tools import PSDImage
from psd_tools.constants import Resource


def number(value):
    text = repr(float(value))
    return text[:-2] if text.endswith(".0") else text


def main():
    psd = PSDImage.open(sys.argv[1])
    resources = psd.image_resources
    out = []
    r = resources.get_data(Resource.RESOLUTION_INFO)
    if r is not None:
        out.append("resolution|%s|%d|%d|%s|%d|%d" % (number(r.horizontal / 65536), r.horizontal_unit, r.width_unit,
                                                     number(r.vertical / 65536), r.vertical_unit, r.height_unit))
    g = resources.get_data(Resource.GRID_AND_GUIDES_INFO)
    if g is not None:
        guides = ",".join("%s:%d" % (number(item.location / 32), item.direction) for item in g.data)
        out.append("guides|%d|%d|%d|%s" % (g.version, g.horizontal, g.vertical, guides))
    s = resources.get_data(Resource.SLICES)
    if s is not None and s.version == 6:
        d = s.data
        items = ",".join("%d:%d:%d,%d,%d,%d" % (i.slice_id, i.slice_type, *i.bbox)
                         for i in d.items)
        out.append("slices|6|%s|%d|%s" % (d.name, len(d.items), items))
    elif s is not None and s.version in (7, 8):
        d = s.data
        items = []
        for item in d[b"slices"]:
            b = item[b"bounds"]
            kind = 1 if item[b"Type"].enum == b"Img " else 0
            items.append("%d:%d:%d,%d,%d,%d" % (item[b"sliceID"], kind, b[b"Left"], b[b"Top "], b[b"Rght"], b[b"Btom"]))
        base = d.get(b"baseName", "")
        name = str(getattr(base, "value", base)).replace("\x00", "\\0")
        out.append("slices|%d|%s|%d|%s" % (s.version, name, len(items), ",".join(items)))
    c = resources.get_data(Resource.LAYER_COMPS)
    # The importer keeps the comps record only in its one-item form (a list
    # and nothing else); files that also name the last applied comp get a note.
    if c is not None and len(c) == 1:
        out.append("comps|%d" % len(c[b"list"]))
    # Extra channels are those beyond the mode's colour channels (three for
    # multichannel files, as the importer counts them).
    colour = {1: 1, 2: 1, 0: 1, 8: 1, 4: 4}.get(int(psd.color_mode), 3)
    extra = psd.channels - colour
    unicode = [n.rstrip("\x00") for n in (resources.get_data(Resource.ALPHA_NAMES_UNICODE) or [])]
    pascal = list(resources.get_data(Resource.ALPHA_NAMES_PASCAL) or [])
    names = []
    for i in range(max(extra, 0)):
        if i < len(unicode) and unicode[i]:
            names.append(unicode[i])
        elif i < len(pascal):
            names.append(pascal[i])
        else:
            names.append("")
    if any(names):
        out.append("channels|" + ",".join(names))
    for line in out:
        print(line)


if __name__ == "__main__":
    main()
