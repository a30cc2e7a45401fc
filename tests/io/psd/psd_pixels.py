#!/usr/bin/python3
"""Writes the pixels psd_tools decodes for each pixel layer of a PSD or PSB
file, bottom layer first, into a folder: <index>.rgba (straight RGBA8, rows top
to bottom) with one line per layer on standard output:
index|name|width|height
Groups, and layers psd_tools does not decode, are left out."""
import io
import os
import sys

from PIL import ImageCms
from psd_tools import PSDImage
from psd_tools.constants import Resource


def main():
    psd = PSDImage.open(sys.argv[1])
    out_dir = sys.argv[2]
    profile = psd.image_resources.get_data(Resource.ICC_PROFILE)
    icc = ImageCms.ImageCmsProfile(io.BytesIO(profile)) if profile else None
    index = 0
    for layer in psd.descendants():
        if layer.is_group():
            continue
        index += 1
        if layer.width <= 0 or layer.height <= 0 or layer.kind not in ("pixel", "type", "shape", "smartobject"):
            continue
        try:
            image = layer.topil()
        except Exception:
            continue
        if image is None:
            continue
        if image.mode == "LAB":
            # psd_tools leaves Lab samples as they are; lcms converts them.
            lab = ImageCms.createProfile("LAB", 5000)
            transform = ImageCms.buildTransform(lab, ImageCms.createProfile("sRGB"), "LAB", "RGB")
            alpha = layer.topil(channel=-1)
            image = ImageCms.applyTransform(image, transform)
            if alpha is not None and alpha.size == image.size:
                image.putalpha(alpha)
        if image.mode == "CMYK" and icc is not None:
            # Through the document's profile, perceptual, as the authoring
            # application renders it.
            alpha = layer.topil(channel=-1)
            image = ImageCms.profileToProfile(image, icc, ImageCms.createProfile("sRGB"), renderingIntent=0,
                                              outputMode="RGB")
            if alpha is not None and alpha.size == image.size:
                image.putalpha(alpha)
        rgba = image.convert("RGBA")
        with open(os.path.join(out_dir, "%d.rgba" % index), "wb") as f:
            f.write(rgba.tobytes())
        print("%d|%s|%d|%d" % (index, layer.name, layer.width, layer.height))


if __name__ == "__main__":
    main()
