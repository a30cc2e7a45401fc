#!/bin/sh
# Makes the TIFF fixtures of this folder: two RGBA sources (<name>.rgba, 8-bit,
# rows top to bottom, no fully transparent pixel) and the files ImageMagick 6
# writes from them. Run once with Debian 12's imagemagick and python3; the
# outputs are committed so that the tests need neither.
set -eu
cd "$(dirname "$0")"
IM=/usr/bin/convert

python3 - <<'PY'
def write(name, width, height, pixel):
    with open(name, "wb") as f:
        for y in range(height):
            for x in range(width):
                f.write(bytes(pixel(x, y)))
write("rgba-8x6.rgba", 8, 6, lambda x, y: [(x * 31 + y * 7) % 256, (x * 11 + y * 43) % 256,
      (200 - x * 9 - y * 13) % 256, 255 if (x + y) % 5 == 0 else (20 + x * 27 + y * 9) % 256])
write("rgba-20x18.rgba", 20, 18, lambda x, y: [(x * 12 + y * 3) % 256, (x * 5 + y * 14) % 256, (x * y) % 256,
      255 if (x * y) % 7 == 0 else 30 + (x * 9 + y * 5) % 220])
PY

$IM -size 8x6 -depth 8 rgba:rgba-8x6.rgba -compress lzw im-rgba-8x6.tif
$IM -size 20x18 -depth 8 rgba:rgba-20x18.rgba -define tiff:tile-geometry=16x16 -compress zip im-tiled-20x18.tif
$IM -size 20x18 -depth 8 rgba:rgba-20x18.rgba -depth 16 -compress none im-rgba16-20x18.tif
# The rows stay as given; only the Orientation tag says the first is the bottom.
$IM -size 20x18 -depth 8 rgba:rgba-20x18.rgba -orient bottom-left -define tiff:rows-per-strip=4 -compress none \
    im-botleft-20x18.tif
$IM -size 20x18 -depth 8 rgba:rgba-20x18.rgba -alpha off -colors 16 -type Palette im-palette-20x18.tif
$IM im-palette-20x18.tif -depth 8 rgba:expected-palette-20x18.rgba
$IM -size 8x6 -depth 8 rgba:rgba-8x6.rgba -size 20x18 rgba:rgba-20x18.rgba im-twopage.tif
# The other orientations, the rows again as given, and ImageMagick's upright
# reading of each (-auto-orient) as what a reader must show.
for o in top-right bottom-right left-top right-top right-bottom left-bottom; do
  $IM -size 20x18 -depth 8 rgba:rgba-20x18.rgba -orient $o -define tiff:rows-per-strip=4 -compress none \
      im-$o-20x18.tif
  $IM im-$o-20x18.tif -auto-orient -depth 8 rgba:expected-$o-20x18.rgba
done
