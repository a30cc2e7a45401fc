#!/usr/bin/python3
"""Prints every placed (smart-object) layer of a PSD or PSB file as psd_tools
reads it, one a line, non-group layers counted bottom first from 1:
index|name|unique id|file name|kind (data or external)|file type|Trnf values"""
import sys
import warnings

from psd_tools import PSDImage

sys.dont_write_bytecode = True  # the tree stays clean
from psd_walk import leaves  # noqa: E402


def main():
    warnings.filterwarnings("ignore")
    psd = PSDImage.open(sys.argv[1])
    for index, layer in enumerate(leaves(psd), 1):
        if layer.kind != "smartobject":
            continue
        so = layer.smart_object
        transform = ",".join("%g" % float(v) for v in so._config.data[b"Trnf"])
        print("|".join([str(index), layer.name, so.unique_id, so.filename, so.kind, so.filetype, transform]))


if __name__ == "__main__":
    main()
