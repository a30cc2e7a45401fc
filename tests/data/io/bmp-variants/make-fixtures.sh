#!/usr/bin/env bash
# Regenerates the BMP variants that the library decoder reads (palette, RLE,
# 16-bit and OS/2 core-header files), each beside the pixels it must decode to
# (<name>.rgba: 8-bit RGBA, rows top to bottom). Needs ImageMagick (6.9) and
# python3. The RLE4, 5-5-5 and top-down files are written by hand below,
# because ImageMagick does not write those layouts.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

# A 20 x 6 image with about a hundred colours.
convert -size 20x6 gradient:'#ff0000-#0000ff' \
    \( -size 20x6 gradient:'#00ff00-#ffff00' -rotate 90 -resize 20x6! \) \
    -compose blend -define compose:args=50 -composite -alpha off "$tmp/rich.png"

convert "$tmp/rich.png" -type Palette -compress None BMP3:pal8.bmp
convert "$tmp/rich.png" -type Palette -colors 12 -compress None BMP3:pal4.bmp
convert "$tmp/rich.png" -type Bilevel BMP3:pal1.bmp
convert "$tmp/rich.png" -type Palette -compress RLE BMP3:rle8.bmp
convert "$tmp/rich.png" -type Palette BMP2:core8.bmp
convert "$tmp/rich.png" -type TrueColor -define bmp:subtype=RGB565 BMP3:rgb565.bmp
for f in pal8 pal4 pal1 rle8 core8 rgb565; do convert "$f.bmp" -depth 8 rgba:"$f.rgba"; done

python3 - <<'PY'
import struct

def bmp(width, height, bpp, compression, palette, data):
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, bpp, compression, len(data), 2835, 2835,
                       len(palette), 0)
    pal = b"".join(bytes([b, g, r, 0]) for r, g, b in palette)
    offset = 14 + len(info) + len(pal)
    return b"BM" + struct.pack("<IHHI", offset + len(data), 0, 0, offset) + info + pal + data

def rgba(rows):
    return bytes(v for row in rows for px in row for v in px)

# RLE4, 6 x 3, bottom-up: a run, an absolute run, a delta that skips pixels
# (they stay transparent) and an end of bitmap that leaves the top row empty.
pal = [(0, 0, 0), (255, 0, 0), (0, 255, 0), (0, 0, 255)]
stream = bytes([4, 0x12,  0, 3, 0x30, 0x20,  0, 0,   # row 0: 1 2 1 2, then 3 0 2 (absolute, padded)
                2, 0x33,  0, 2, 2, 0,   1, 0x11,      # row 1: 3 3, delta right 2, then 1
                0, 1])                                  # end of bitmap: row 2 empty
open("rle4.bmp", "wb").write(bmp(6, 3, 4, 2, pal, stream))
C = {i: pal[i] + (255,) for i in range(4)}
T = (0, 0, 0, 0)
rows_bottom_up = [
    [C[1], C[2], C[1], C[2], C[3], C[0]],
    [C[3], C[3], T, T, C[1], T],
    [T, T, T, T, T, T],
]
open("rle4.rgba", "wb").write(rgba(rows_bottom_up[::-1]))

# 16-bit 5-5-5 without bit fields, 3 x 2, rows padded to 8 bytes, bottom-up.
def c5(v): return (v * 255 + 15) // 31
words = [[(31 << 10), (31 << 5), 31], [(1 << 10) | (16 << 5) | 3, 0x7FFF, 0]]
data = b"".join(struct.pack("<HHHH", *row, 0) for row in words)
open("rgb555.bmp", "wb").write(bmp(3, 2, 16, 0, [], data))
def px(w): return (c5((w >> 10) & 31), c5((w >> 5) & 31), c5(w & 31), 255)
open("rgb555.rgba", "wb").write(rgba([[px(w) for w in words[1]], [px(w) for w in words[0]]]))

# Top-down 8-bit palette, 2 x 2 (negative height).
pal = [(10, 20, 30), (200, 100, 50)]
data = bytes([0, 1, 0, 0, 1, 0, 0, 0])
open("topdown8.bmp", "wb").write(bmp(2, -2, 8, 0, pal, data))
open("topdown8.rgba", "wb").write(rgba([[(10, 20, 30, 255), (200, 100, 50, 255)],
                                        [(200, 100, 50, 255), (10, 20, 30, 255)]]))
PY
