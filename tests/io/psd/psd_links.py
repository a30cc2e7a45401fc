#!/usr/bin/python3
"""Prints what psd_tools logs while it reads a PSD file's global blocks, one
"warning|message" a line, then every embedded or linked source it finds in
the link blocks: "source|unique id|file name|data length"."""
import logging
import sys
import warnings

from psd_tools import PSDImage


class Lines(logging.Handler):
    def emit(self, record):
        print("warning|" + record.getMessage().replace("\n", " "))


def main():
    warnings.filterwarnings("ignore")
    logging.getLogger("psd_tools").addHandler(Lines(level=logging.WARNING))
    logging.getLogger("psd_tools").setLevel(logging.WARNING)
    logging.getLogger("psd_tools").propagate = False
    psd = PSDImage.open(sys.argv[1])
    blocks = psd._record.layer_and_mask_information.tagged_blocks
    for key in (b"lnk2", b"lnk3", b"lnkD", b"lnkE"):
        block = blocks.get_data(key) if blocks else None
        if block is None:
            continue
        for item in block:
            print("|".join(["source", str(item.uuid), str(item.filename).rstrip("\0"), str(len(item.data or b""))]))


if __name__ == "__main__":
    main()
