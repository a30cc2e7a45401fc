#!/bin/sh
# Makes the icon of three sizes of this folder. Run once with Debian 12's
# imagemagick; the output is committed so that the tests need none. (The
# animations are those of ../decode, the TIFF of two pages that of ../tiff.)
set -eu
cd "$(dirname "$0")"
IM=/usr/bin/convert
$IM -size 32x32 -seed 3 plasma:fractal -depth 8 -define icon:auto-resize=32,24,16 -strip sizes.ico
