#!/usr/bin/python3
"""Prints what psd_tools reads of each type layer of a PSD file, one layer a
line, bottom layer first and group members before their group:
name|text|font size as drawn (the engine data's, grown by the length of the
transform's vertical axis)|justification|style run lengths|paragraph run lengths|font"""
import math
import sys

from psd_tools import PSDImage

sys.dont_write_bytecode = True  # the tree stays clean
from psd_walk import leaves  # noqa: E402


def main():
    psd = PSDImage.open(sys.argv[1])
    for layer in leaves(psd):
        if layer.kind != "type":
            continue
        engine = layer.engine_dict
        style = engine["StyleRun"]
        paragraph = engine["ParagraphRun"]
        size = float(style["RunArray"][0]["StyleSheet"]["StyleSheetData"]["FontSize"])
        grown = math.hypot(layer.transform[2], layer.transform[3])
        if abs(grown - 1) >= 1e-3:
            size *= grown
        justification = paragraph["RunArray"][0]["ParagraphSheet"]["Properties"]["Justification"]
        fonts = [str(f["Name"]).strip("'") for f in layer.resource_dict["FontSet"]]
        # psd_tools leaves surrogate pairs unjoined.
        text = layer.text.encode("utf-16-le", "surrogatepass").decode("utf-16-le")
        print("|".join([
            layer.name,
            text.replace("\r", "\\r"),
            "%g" % size,
            str(int(justification)),
            ",".join(str(int(n)) for n in style["RunLengthArray"]),
            ",".join(str(int(n)) for n in paragraph["RunLengthArray"]),
            ",".join(fonts),
        ]))


if __name__ == "__main__":
    main()
