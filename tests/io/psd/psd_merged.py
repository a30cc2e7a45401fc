#!/usr/bin/python3
"""Writes a PSD file's merged image as straight sRGB RGBA8 to the second
argument and prints "width height source": source is "merged" for the file's
own merged image, or "composite" for psd_tools' rendering of the layers when
the version-info resource says the file has no real merged image. CMYK is
converted with the embedded profile's perceptual table. Lab is read at the
file's own depth and converted by lcms in floating point, without the
precalculated 8-bit table Pillow's conversion goes through (up to 18 levels
off near the gamut's edge). A merged image with transparency stores its
colour matted on white; the matte is taken off."""
import ctypes
import io
import sys

import numpy as np

from PIL import Image, ImageCms, ImageMath
from psd_tools import PSDImage
from psd_tools.constants import Resource


def lab_to_rgba(psd):
    """The merged Lab channels at the file's depth (16-bit a and b are 128 at
    32768, 256 steps a unit) through lcms from doubles to sRGB bytes."""
    lcms = ctypes.CDLL("liblcms2.so.2")
    lcms.cmsCreateLab4Profile.restype = ctypes.c_void_p
    lcms.cmsCreate_sRGBProfile.restype = ctypes.c_void_p
    lcms.cmsCreateTransform.restype = ctypes.c_void_p
    lcms.cmsCreateTransform.argtypes = [ctypes.c_void_p, ctypes.c_uint32, ctypes.c_void_p, ctypes.c_uint32,
                                        ctypes.c_uint32, ctypes.c_uint32]
    lcms.cmsDoTransform.argtypes = [ctypes.c_void_p, ctypes.c_void_p, ctypes.c_void_p, ctypes.c_uint32]
    type_lab_dbl = (1 << 22) | (10 << 16) | (3 << 3)
    type_rgb_8 = (4 << 16) | (3 << 3) | 1
    no_optimize = 0x0100
    transform = lcms.cmsCreateTransform(lcms.cmsCreateLab4Profile(None), type_lab_dbl, lcms.cmsCreate_sRGBProfile(),
                                        type_rgb_8, 0, no_optimize)
    top = 255.0 if psd.depth == 8 else 65535.0
    v = np.rint(psd.numpy()[..., :3].astype(np.float64) * top)
    unit = 1.0 if psd.depth == 8 else 256.0
    lab = np.stack([v[..., 0] * 100.0 / top, v[..., 1] / unit - 128.0, v[..., 2] / unit - 128.0], -1)
    lab = np.ascontiguousarray(lab.reshape(-1, 3))
    rgb = np.zeros((lab.shape[0], 3), np.uint8)
    lcms.cmsDoTransform(transform, lab.ctypes.data, rgb.ctypes.data, lab.shape[0])
    return Image.fromarray(rgb.reshape(psd.height, psd.width, 3), "RGB").convert("RGBA")


def to_rgba(psd, image, matted):
    if image.mode == "CMYK":
        icc = psd.image_resources.get_data(Resource.ICC_PROFILE)
        if icc:
            alpha = None
            source = ImageCms.ImageCmsProfile(io.BytesIO(icc))
            target = ImageCms.createProfile("sRGB")
            return ImageCms.profileToProfile(image, source, target, renderingIntent=0, outputMode="RGB").convert("RGBA")
    if image.mode == "LAB":
        if matted and psd.depth in (8, 16):
            return lab_to_rgba(psd)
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
