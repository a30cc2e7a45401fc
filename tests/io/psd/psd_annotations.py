#!/usr/bin/python3
"""Prints the annotations of a PSD file's global region as psd_tools reads
them, one a line: kind|open|top,left,bottom,right|space:r,g,b|author|date|text
(the text decoded from its UTF-16 after a byte-order mark). The PSD
annotation tests compare their own export with this output."""
import sys

from psd_tools import PSDImage
from psd_tools.constants import Tag


def text(data):
    if data[:2] in (b"\xfe\xff", b"\xff\xfe"):
        return data.decode("utf-16")
    return data.decode("latin-1")


def main():
    psd = PSDImage.open(sys.argv[1])
    blocks = psd._record.layer_and_mask_information.tagged_blocks
    annotations = blocks.get_data(Tag.ANNOTATIONS) if blocks is not None else None
    for a in annotations or []:
        print("%s|%d|%s|%d:%s|%s|%s|%s" % (a.kind.decode(), a.is_open, ",".join(map(str, a.icon_location)),
                                           int(a.color.id), ",".join(map(str, a.color.values[:3])), a.author,
                                           a.mod_date, text(a.data).replace("\n", "\\n")))


if __name__ == "__main__":
    main()
