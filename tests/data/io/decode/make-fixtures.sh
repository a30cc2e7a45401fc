#!/bin/sh
# Makes the decoder fixtures of this folder and, for each, the pixels
# ImageMagick 6 decodes from it (<name>.rgba: 8-bit RGBA, rows top to
# bottom). Run once with Debian 12's imagemagick and webp packages; the
# outputs are committed so that the tests need neither.
set -eu
cd "$(dirname "$0")"
IM=/usr/bin/convert
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# A noisy 32 x 24 source with a falling alpha ramp, at 16 bits per sample.
$IM -size 32x24 -seed 7 plasma:fractal -depth 16 "$tmp/base.png"
$IM -size 24x32 gradient:white-black -rotate 90 "$tmp/alpha.png"
$IM "$tmp/base.png" "$tmp/alpha.png" -alpha off -compose CopyOpacity -composite -depth 16 "$tmp/base-alpha.png"
$IM "$tmp/base.png" -depth 8 -resize 14x10! "$tmp/small.png"
$IM "$tmp/base.png" -depth 8 -flip "$tmp/other.png"

# PNG: the colour types, low and high bit depths, transparency and Adam7.
$IM "$tmp/base-alpha.png" -strip -depth 8 PNG32:rgba8.png
$IM "$tmp/base-alpha.png" -strip -channel A -threshold 50% +channel -colors 60 PNG8:palette-trns.png
$IM "$tmp/base.png" -strip -colorspace gray -depth 2 -define png:color-type=0 -define png:bit-depth=2 gray2.png
$IM "$tmp/base-alpha.png" -strip -colorspace gray -depth 16 -define png:color-type=4 -define png:bit-depth=16 \
    gray-alpha16.png
$IM "$tmp/base.png" -strip -alpha off -depth 16 -interlace PNG PNG48:rgb16-adam7.png
$IM "$tmp/base-alpha.png" -strip -channel A -threshold 50% +channel -depth 8 PNG24:rgb-trns.png

# JPEG: 4:2:0 colour, grey, progressive, and Adobe CMYK.
$IM "$tmp/base.png" -strip -depth 8 -quality 85 -sampling-factor 2x2 ycc420.jpg
$IM "$tmp/base.png" -strip -depth 8 -colorspace gray -quality 90 gray.jpg
$IM "$tmp/base.png" -strip -depth 8 -interlace JPEG -quality 80 progressive.jpg
$IM "$tmp/base.png" -strip -depth 8 -colorspace CMYK -quality 90 cmyk.jpg

# WebP: lossless and lossy with alpha, and an animation whose first frame
# is smaller than the canvas and offset.
$IM "$tmp/base-alpha.png" -strip -depth 8 -define webp:lossless=true lossless.webp
$IM "$tmp/base-alpha.png" -strip -depth 8 -quality 80 lossy.webp
cwebp -quiet -lossless "$tmp/small.png" -o "$tmp/small.webp"
cwebp -quiet -lossless "$tmp/other.png" -o "$tmp/other.webp"
webpmux -frame "$tmp/small.webp" +100+6+4 -frame "$tmp/other.webp" +100+0+0 -loop 0 -o animated.webp

# GIF: transparency, interlacing, and an animation whose first frame is
# smaller than the logical screen and offset.
$IM "$tmp/base-alpha.png" -strip -depth 8 -channel A -threshold 50% +channel transparent.gif
$IM "$tmp/base.png" -strip -depth 8 -interlace GIF interlaced.gif
$IM -dispose none -delay 10 \( "$tmp/small.png" -repage 32x24+6+5 \) \( "$tmp/other.png" -repage 32x24+0+0 \) \
    -loop 0 animated.gif

for f in *.png *.jpg lossless.webp lossy.webp transparent.gif interlaced.gif; do
    # CMYK is converted to RGB without a profile.
    $IM "$f[0]" -colorspace sRGB -depth 8 "rgba:${f%.*}.rgba"
done
# The first frame placed on the logical screen. (ImageMagick shows the WebP
# canvas outside the first frame as opaque black; the tests take only the
# frame's own rectangle from it.)
$IM "animated.gif[0]" -background none -flatten -depth 8 rgba:animated-gif.rgba
$IM "animated.webp[0]" -depth 8 rgba:animated-webp.rgba
