#!/bin/sh
# Makes the DDS fixtures of this folder: a smooth 8 x 8 RGBA source
# (smooth-8x8.rgba, 8-bit, rows top to bottom), ImageMagick 6's DXT1, DXT5 and
# uncompressed files of it, and ImageMagick's own decoding of the two block
# files. Run once with Debian 12's imagemagick and python3; the outputs are
# committed so that the tests need neither.
set -eu
cd "$(dirname "$0")"
IM=/usr/bin/convert

# Colour varies along x within each block, so BC1's line of colours fits it;
# alpha stays above half, so DXT1 keeps every pixel opaque.
python3 - <<'PY'
with open("smooth-8x8.rgba", "wb") as f:
    for y in range(8):
        for x in range(8):
            f.write(bytes([20 + x * 28, 200 - x * 20, 64 + y * 2, 255 - x * 8 - y * 4]))
PY

for kind in dxt1 dxt5 none; do
    $IM -size 8x8 -depth 8 rgba:smooth-8x8.rgba -define dds:compression=$kind im-$kind.dds
done
for kind in dxt1 dxt5; do
    $IM im-$kind.dds -depth 8 rgba:im-$kind-decoded-by-imagemagick.rgba
done
