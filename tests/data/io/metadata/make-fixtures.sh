#!/usr/bin/env bash
# Regenerates the metadata fixture with ImageMagick (6.9) and exiftool
# (packages imagemagick and libimage-exiftool-perl): a 6 x 4 camera JPEG
# (red grows along x, green along y) whose EXIF says "turn 90 degrees
# clockwise to show" (orientation 6), with a maker, a GPS position, the pixel
# size, an embedded thumbnail, an Adobe RGB (1998) colour profile, an XMP
# title and an IPTC caption.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

convert -size 6x4 gradient:'#000000-#00ff00' \( -size 4x6 gradient:'#000000-#ff0000' -rotate -90 \) \
    -compose plus -composite -profile /usr/share/color/icc/ghostscript/a98.icc -quality 95 "$tmp/plain.jpg"
convert -size 2x2 xc:'rgb(200,10,10)' "$tmp/thumb.jpg"
rm -f camera.jpg
exiftool -q -o camera.jpg -Make='Zamo Test Camera' -Model='ZT-2' -Orientation#=6 \
    -DateTimeOriginal='2024:05:06 07:08:09' -ExifImageWidth=6 -ExifImageHeight=4 \
    -GPSLatitude=41.5 -GPSLatitudeRef=N '-ThumbnailImage<='"$tmp/thumb.jpg" \
    -XMP-dc:Title='A title' -IPTC:Caption-Abstract='A caption' "$tmp/plain.jpg"

# A 4 x 2 grey JPEG with a grey colour profile, which no colour picture the
# program writes can take.
rm -f gray-profile.jpg
convert -size 4x2 xc:'gray(40%)' -colorspace Gray -profile /usr/share/color/icc/ghostscript/default_gray.icc \
    "$tmp/gray.jpg"
exiftool -q -o gray-profile.jpg -Make='Zamo Test Camera' "$tmp/gray.jpg"

# A 7 x 5 picture (red along x, green along y, a blue corner) stored once and
# tagged with each EXIF orientation, and ImageMagick's upright reading of
# each (-auto-orient) as what a reader must show.
convert -size 7x5 gradient:'#000000-#00ff00' \( -size 5x7 gradient:'#000000-#ff0000' -rotate -90 \) \
    -compose plus -composite -fill blue -draw 'point 0,0' -quality 100 -sampling-factor 1x1 "$tmp/pattern.jpg"
for o in 1 2 3 4 5 6 7 8; do
  rm -f "orientation-$o.jpg"
  # The last one in little-endian byte order, the others big-endian.
  order=MM; [ "$o" = 8 ] && order=II
  exiftool -q -o "orientation-$o.jpg" -ExifByteOrder=$order -Orientation#=$o "$tmp/pattern.jpg"
  convert "orientation-$o.jpg" -auto-orient -depth 8 rgba:"upright-$o.rgba"
done
