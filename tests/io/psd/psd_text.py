#!/usr/bin/python3
"""Prints what psd_tools reads of each type layer of a PSD file, one layer a
line, bottom layer first and group members before their group:
name|text|font size|justification|style run lengths|paragraph run lengths|font"""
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
        size = style["RunArray"][0]["StyleSheet"]["StyleSheetData"]["FontSize"]
        justification = paragraph["RunArray"][0]["ParagraphSheet"]["Properties"]["Justification"]
        fonts = [str(f["Name"]).strip("'") for f in layer.resource_dict["FontSet"]]
        # psd_tools leaves surrogate pairs unjoined.
        text = layer.text.encode("utf-16-le", "surrogatepass").decode("utf-16-le")
        print("|".join([
            layer.name,
            text.replace("\r", "\\r"),
            "%g" % float(size),
            str(int(justification)),
            ",".join(str(int(n)) for n in style["RunLengthArray"]),
            ",".join(str(int(n)) for n in paragraph["RunLengthArray"]),
            ",".join(fonts),
        ]))


if __name__ == "__main__":
    main()
