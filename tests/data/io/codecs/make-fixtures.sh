#!/usr/bin/env bash
# Regenerates the BMP, TGA and PNM fixtures with ImageMagick (6.9) and netpbm,
# each beside the pixels it must decode to (<name>.rgba: 8-bit RGBA, rows top
# to bottom). Run from anywhere; needs the imagemagick and netpbm packages.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

# A 5 x 3 image with distinct colours and alphas 0, 127, 128, 200 and 255,
# and its opaque copy.
python3 - "$tmp" <<'PY'
import sys
px = []
for y in range(3):
    for x in range(5):
        px += [(x * 60 + y * 7) % 256, (y * 100 + x * 13) % 256, (x * y * 40 + 30) % 256,
               [255, 0, 127, 128, 200][x] if y != 1 else 255]
open(sys.argv[1] + "/src.rgba", "wb").write(bytes(px))
PY
convert -size 5x3 -depth 8 rgba:"$tmp/src.rgba" "$tmp/alpha.png"
convert "$tmp/alpha.png" -alpha off "$tmp/opaque.png"

# ImageMagick keeps a TGA's rows in stored order and records the declared
# origin as the orientation, so the expected pixels are auto-oriented.
expect() { convert "$1" -auto-orient -depth 8 rgba:"${1%.*}.rgba"; }
save() {  # save <[FORMAT:]output> <source> <options...>
    local out="$1" src="$2"
    shift 2
    convert "$tmp/$src.png" "$@" "$out"
}

# BMP: the 40-byte header (BMP3) and the 124-byte header (BMP4, whose 32-bit
# form uses bit fields with an alpha mask).
save BMP3:bmp3-24.bmp opaque -type TrueColor
save BMP3:bmp3-32.bmp alpha -define bmp3:alpha=true
save BMP:bmp4-24.bmp opaque -type TrueColor
save BMP:bmp4-32.bmp alpha
for f in bmp*.bmp; do expect "$f"; done

# TGA at 8, 24 and 32 bits, raw and run-length, bottom-up and top-down.
for orient in bottom top; do
    o=(); [[ $orient == top ]] && o=(-orient TopLeft)
    for rle in raw rle; do
        c=(); [[ $rle == rle ]] && c=(-compress RLE)
        save "tga8-$rle-$orient.tga" opaque -type Grayscale "${o[@]}" "${c[@]}"
        save "tga24-$rle-$orient.tga" opaque -type TrueColor "${o[@]}" "${c[@]}"
        save "tga32-$rle-$orient.tga" alpha -type TrueColorAlpha "${o[@]}" "${c[@]}"
        for bits in 8 24 32; do expect "tga$bits-$rle-$orient.tga"; done
        # ImageMagick widens 5-bit channels differently, so netpbm gives
        # these pixels: channels widened as (c << 3) | (c >> 2), opaque as the
        # descriptor declares no alpha bits.
        save "tga16-$rle-$orient.tga" opaque -type TrueColor -depth 5 "${o[@]}" "${c[@]}"
        tgatoppm "tga16-$rle-$orient.tga" | pnmtopnm -plain >"$tmp/16.ppm"
        python3 - "$tmp/16.ppm" "tga16-$rle-$orient.rgba" <<'PY'
import sys
tokens = open(sys.argv[1]).read().split()
assert tokens[0] == "P3" and tokens[3] == "31"
values = [int(t) for t in tokens[4:]]
out = []
for i in range(0, len(values), 3):
    out += [(c << 3) | (c >> 2) for c in values[i:i + 3]] + [255]
open(sys.argv[2], "wb").write(bytes(out))
PY
    done
done

# PNM: plain P1-P3, raw P4-P6, and 16-bit raw samples.
save p1.pbm opaque -compress none
save p2.pgm opaque -compress none
save p3.ppm opaque -compress none
save p4.pbm opaque
save p5.pgm opaque
save p6.ppm opaque
save p5-16.pgm opaque -depth 16
save p6-16.ppm opaque -depth 16
for f in p1.pbm p2.pgm p3.ppm p4.pbm p5.pgm p6.ppm; do expect "$f"; done
# ImageMagick truncates some 16-bit samples on the way to 8 bits; these
# expect the nearest 8-bit value, v x 255 / 65535 rounded.
for f in p5-16.pgm p6-16.ppm; do
    convert "$f" -depth 16 -endian MSB rgba:"$tmp/16.rgba"
    python3 - "$tmp/16.rgba" "${f%.*}.rgba" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
values = struct.unpack(">%dH" % (len(data) // 2), data)
open(sys.argv[2], "wb").write(bytes((v * 255 + 32767) // 65535 for v in values))
PY
done
