#!/bin/sh
# The PNG files here are the writer's own output for the 7 x 5 image the
# tests build (PngWriterInput in PngCodecTests.cpp), one per colour type code
# and bit depth (type<code>-<depth>.png). Each <name>.rgba16 is what
# ImageMagick 6 (Debian 12) decodes from it: 16-bit big-endian RGBA.
set -eu
cd "$(dirname "$0")"
for f in *.png; do
    /usr/bin/convert "$f" -depth 16 -endian MSB "rgba:${f%.png}.rgba16"
done
