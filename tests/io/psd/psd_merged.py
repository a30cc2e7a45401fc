#!/usr/bin/python3
"""Writes a PSD file's merged image as straight sRGB RGBA8 to the second
argument and prints "width height source": source is "merged" for the file's
own merged image, or "composite" for psd_tools' rendering of the layers when
the version-info resource says the file has no real merged image. CMYK is
converted with the embedded profile's perceptual table. A merged image with
transparency stores its colour matted on white; the matte is taken off."""
import io
import sys

from PIL import Image, ImageCms, ImageMath
from psd_tools import PSDImage
from psd_tools.constants import Resource


def to_rgba(psd, image, matted):
    if image.mode == "CMYK":
        icc = psd.image_resources.get_data(Resource.ICC_PROFILE)
        if icc:
            alpha = None
            source = ImageCms.ImageCmsProfile(io.BytesIO(icc))
            target = ImageCms.createProfile("sRGB")
            return ImageCms.profileToProfile(image, source, target, renderingIntent=0, outputMode="RGB").convert("RGBA")
    if image.mode == "LAB":
        # Pillow's direct LAB to RGBA conversion leaves alpha at 0.
        return image.convert("RGB").convert("RGBA")
    if image.mode == "LA" and matted:
        # psd_tools takes the white matte off RGBA merged images only.
        luma, alpha = image.split()
        luma = ImageMath.eval(
            'convert(float(x + a - 255) * 255.0 / float(max(a, 1)) * float(min(a, 1))'
            ' + float(x) * float(1 - min(a, 1)), "L")', x=luma, a=alpha)
        return Image.merge("LA", (luma, alpha)).convert("RGBA")
    return image.convert("RGBA")


def main():
    psd = PSDImage.open(sys.argv[1])
    info = psd.image_resources.get_data(Resource.VERSION_INFO)
    merged = info is None or info.has_composite
    image = psd.topil() if merged else None
    source = "merged"
    if image is None:
        image = psd.composite(force=True)
        source = "composite"
    rgba = to_rgba(psd, image, source == "merged")
    with open(sys.argv[2], "wb") as f:
        f.write(rgba.tobytes())
    print(rgba.width, rgba.height, source)


if __name__ == "__main__":
    main()
