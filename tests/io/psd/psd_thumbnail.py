#!/usr/bin/python3
"""Writes a PSD file's thumbnail (the authoring application's own small
rendering, image resource 1036) as RGB8 to the second argument and prints
"width height thumbnail"; exits with 2 when the file has none."""
import sys

from psd_tools import PSDImage
from psd_tools.constants import Resource


def main():
    psd = PSDImage.open(sys.argv[1])
    thumbnail = psd.image_resources.get_data(Resource.THUMBNAIL_RESOURCE)
    if thumbnail is None:
        sys.exit(2)
    image = thumbnail.topil().convert("RGB")
    with open(sys.argv[2], "wb") as f:
        f.write(image.tobytes())
    print(image.width, image.height, "thumbnail")


if __name__ == "__main__":
    main()
