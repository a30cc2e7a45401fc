#!/usr/bin/env bash
# Regenerates the inspection fixtures with ImageMagick (6.9) and exiftool
# (packages imagemagick and libimage-exiftool-perl), and the list of image
# resource blocks that exiftool -v3 finds in the PSD (id and length per line),
# which the tests compare with the inspection's own walk.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

# An IPTC caption and object name as a Photoshop resource block (0x0404).
python3 - "$tmp/iptc.8bim" <<'PY'
import struct, sys
iptc = b"\x1c\x02\x78\x00\x05Hello\x1c\x02\x05\x00\x04Test"
block = b"8BIM" + struct.pack(">H", 0x0404) + b"\0\0" + struct.pack(">I", len(iptc)) + iptc
open(sys.argv[1], "wb").write(block + b"\0" * (len(iptc) % 2))
PY

# 20 x 10, half transparent, 300 ppi, with an sRGB profile and the IPTC block.
convert -size 20x10 xc:'rgba(0,128,255,0.5)' -depth 8 -density 300 -units PixelsPerInch \
    -profile /usr/share/color/icc/ghostscript/srgb.icc -profile 8BIM:"$tmp/iptc.8bim" imagemagick.psd
exiftool -v3 imagemagick.psd | sed -n 's/^  - Tag 0x\([0-9a-f]\{4\}\) (\([0-9]*\) bytes):$/\1 \2/p' \
    > imagemagick.psd.resources

# A PNG at 72 ppi (pHYs in pixels per metre) and a JPEG at 118 pixels per
# centimetre (JFIF density), each with the sRGB profile.
convert -size 6x4 xc:'rgba(10,20,30,0.5)' -depth 8 -density 72 -units PixelsPerInch \
    -profile /usr/share/color/icc/ghostscript/srgb.icc PNG32:density-72.png
convert -size 6x4 xc:'rgb(10,20,30)' -density 118 -units PixelsPerCentimeter jfif-cm.jpg

# A JPEG whose EXIF says 72 pixels per centimetre, with a maker and a GPS position.
convert -size 6x4 xc:'rgb(10,20,30)' "$tmp/plain.jpg"
rm -f exif-cm.jpg
exiftool -q -o exif-cm.jpg -XResolution=72 -YResolution=72 -ResolutionUnit=cm -Make='Zamo Test' \
    -GPSLatitude=41.5 -GPSLatitudeRef=N -IPTC:Caption-Abstract='A caption' -XMP-dc:Title='A title' "$tmp/plain.jpg"

# One 5 x 3 picture in the other containers the system opens, for the
# header facts: a 16-bit TIFF with alpha, a 32-bit TGA with alpha, 16-bit
# grey and 8-bit colour anymaps, a Radiance picture, DXT5 and uncompressed
# DDS surfaces, a half-float OpenEXR with alpha, a GIF of two colours with a
# transparent one, 24-bit, 4-bit palette and 32-bit (alpha mask) bitmaps, and
# a lossy WebP without alpha and a lossless one with it.
convert -size 5x3 gradient:'rgba(255,0,0,0.5)'-'rgba(0,0,255,1)' "$tmp/ramp.png"
convert "$tmp/ramp.png" -depth 16 -compress lzw ramp-16.tif
convert "$tmp/ramp.png" -depth 8 ramp.tga
convert "$tmp/ramp.png" -colorspace Gray -depth 16 ramp-16.pgm
convert "$tmp/ramp.png" -alpha off -depth 8 ramp.ppm
convert "$tmp/ramp.png" -alpha off ramp.hdr
convert "$tmp/ramp.png" -define dds:compression=dxt5 ramp-dxt5.dds
convert "$tmp/ramp.png" -define dds:compression=none ramp-plain.dds
convert "$tmp/ramp.png" ramp.exr
# exiv2 (0.27) takes a GIF of under about 90 bytes for no image at all; the
# comment keeps this one above that.
convert -size 5x3 gradient:'rgba(255,0,0,0)'-'rgba(0,0,255,1)' -set comment 'A five by three ramp, its top row transparent' ramp.gif
convert "$tmp/ramp.png" -alpha off -type TrueColor BMP3:ramp-24.bmp
convert "$tmp/ramp.png" -alpha off -type palette BMP3:ramp-4.bmp
convert "$tmp/ramp.png" BMP:ramp-32.bmp
convert "$tmp/ramp.png" -alpha off -quality 80 ramp.webp
convert "$tmp/ramp.png" -define webp:lossless=true ramp-alpha.webp
