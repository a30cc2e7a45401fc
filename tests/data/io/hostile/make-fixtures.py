#!/usr/bin/env python3
"""Writes the hostile-file fixtures of this folder: small files whose headers
declare far more than their bytes hold, each with valid checksums so that the
readers get past their first checks. Run from this folder; ImageMagick's
convert makes the two compressed bitstreams (JPEG, AVIF) that get patched."""

import struct
import subprocess
import tempfile
import zlib
from pathlib import Path


def write(name, data):
    Path(name).write_bytes(data)
    print(f"{name}: {len(data)} bytes")


def png_chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def png_wide():
    # IHDR for 2,147,483,647 x 1 RGBA, one short deflate stream, IEND: 68 bytes.
    ihdr = struct.pack(">IIBBBBB", 0x7FFFFFFF, 1, 8, 6, 0, 0, 0)
    idat = zlib.compress(b"\0" * 5)
    return b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", ihdr) + png_chunk(b"IDAT", idat) + png_chunk(b"IEND", b"")


def exr_attribute(name, kind, value):
    return name + b"\0" + kind + b"\0" + struct.pack("<I", len(value)) + value


def exr_header(window, display, compression=0, channels=b"RGBA", pixel_type=1, extra=b""):
    chlist = b"".join(c.encode() + b"\0" + struct.pack("<iB3xii", pixel_type, 0, 1, 1)
                      for c in sorted(channels.decode())) + b"\0"
    return (struct.pack("<II", 20000630, 2) +
            exr_attribute(b"channels", b"chlist", chlist) +
            exr_attribute(b"compression", b"compression", bytes([compression])) +
            exr_attribute(b"dataWindow", b"box2i", struct.pack("<4i", *window)) +
            exr_attribute(b"displayWindow", b"box2i", struct.pack("<4i", *display)) +
            exr_attribute(b"lineOrder", b"lineOrder", b"\0") +
            exr_attribute(b"pixelAspectRatio", b"float", struct.pack("<f", 1)) +
            exr_attribute(b"screenWindowCenter", b"v2f", struct.pack("<ff", 0, 0)) +
            exr_attribute(b"screenWindowWidth", b"float", struct.pack("<f", 1)) +
            extra + b"\0")


def exr_scanlines(header, lines, line_bytes):
    # One uncompressed chunk per line, each holding line_bytes bytes.
    table_end = len(header) + 8 * lines
    offsets, chunks = [], b""
    for y in range(lines):
        offsets.append(table_end + len(chunks))
        chunks += struct.pack("<ii", y, line_bytes) + bytes(line_bytes)
    return header + struct.pack(f"<{lines}Q", *offsets) + chunks


def exr_wide_window():
    # A data window of 131,089 x 11 (display window 17 x 11) whose
    # uncompressed lines hold the bytes of 17 RGBA half pixels each.
    header = exr_header((0, 0, 131088, 10), (0, 0, 16, 10))
    return exr_scanlines(header, 11, 17 * 8)


def exr_short_chunks():
    # 63,236 x 4 uncompressed RGBA halves whose chunks hold 136 bytes each,
    # a sliver of their lines (found by fuzzing: the library read past them).
    header = exr_header((0, 0, 63235, 3), (0, 0, 63235, 3))
    return exr_scanlines(header, 4, 136)


def exr_table_into_header():
    # A 4 x 4 uncompressed file whose offset table points every chunk at the
    # start of the file.
    header = exr_header((0, 0, 3, 3), (0, 0, 3, 3))
    return header + bytes(8 * 4) + (struct.pack("<ii", 0, 32) + bytes(32)) * 4


def exr_huge_attribute():
    # An unknown attribute declaring 1.88 GB, followed by a few bytes.
    extra = b"junk\0opaque\0" + struct.pack("<I", 1_880_000_000) + bytes(16)
    return exr_header((0, 0, 3, 3), (0, 0, 3, 3), extra=extra)


def exr_huge_chunks():
    # 100,000 x 64 float RGBA in PIZ chunks of 32 lines: 51 MB per chunk
    # buffer, from a file of a few hundred bytes.
    header = exr_header((0, 0, 99999, 63), (0, 0, 99999, 63), compression=4, pixel_type=2)
    table_end = len(header) + 16
    chunk = struct.pack("<ii", 0, 4) + bytes(4)
    return header + struct.pack("<QQ", table_end, table_end + len(chunk)) + chunk + chunk


def tiff(entries, data_after_ifd=b""):
    # Little-endian classic TIFF: header, one directory at offset 8, then data.
    # Entries are (tag, type, count, value or bytes placed after the IFD).
    ifd_size = 2 + 12 * len(entries) + 4
    data_offset = 8 + ifd_size
    body, extra = b"", b""
    for tag, kind, count, value in sorted(entries):
        if isinstance(value, bytes):
            body += struct.pack("<HHII", tag, kind, count, data_offset + len(extra))
            extra += value
        elif kind == 3:
            body += struct.pack("<HHIHH", tag, kind, count, value, 0)
        else:
            body += struct.pack("<HHII", tag, kind, count, value)
    return (b"II*\0" + struct.pack("<I", 8) + struct.pack("<H", len(entries)) + body + b"\0\0\0\0" +
            extra + data_after_ifd)


def magick(*arguments):
    with tempfile.TemporaryDirectory() as folder:
        out = Path(folder) / ("out." + arguments[-1])
        subprocess.run(["convert", *arguments[:-1], str(out)], check=True)
        return out.read_bytes()


def jpeg_with_size(jpeg, width, height):
    # Rewrites the frame header (SOF0) to declare another size.
    at = jpeg.index(b"\xff\xc0")
    return jpeg[:at + 5] + struct.pack(">HH", height, width) + jpeg[at + 9:]


def tiff_jpeg_strip():
    # 12,817 x 25,867 grey JPEG in one strip: a JPEG of 8 x 8 whose frame
    # header was rewritten to the TIFF's size.
    jpeg = magick("-size", "8x8", "xc:gray50", "-colorspace", "Gray", "-strip", "-quality", "5", "jpg")
    strip = jpeg_with_size(jpeg, 12817, 25867)
    width, height = 12817, 25867
    placeholder = tiff([(256, 4, 1, width), (257, 4, 1, height), (258, 3, 1, 8), (259, 3, 1, 7),
                        (262, 3, 1, 1), (273, 4, 1, 0), (277, 3, 1, 1), (278, 4, 1, height),
                        (279, 4, 1, len(strip))])
    offset = len(placeholder)
    return tiff([(256, 4, 1, width), (257, 4, 1, height), (258, 3, 1, 8), (259, 3, 1, 7),
                 (262, 3, 1, 1), (273, 4, 1, offset), (277, 3, 1, 1), (278, 4, 1, height),
                 (279, 4, 1, len(strip))], strip)


def tiff_empty_second_strip():
    # 4,096 x 4,096 grey deflate in two strips of 2,048 rows; the first holds
    # 8 MiB of zeros, the second has byte count 0.
    width, rows = 4096, 2048
    strip = zlib.compress(bytes(width * rows), 9)

    def build(offset):
        offsets = struct.pack("<II", offset, offset + len(strip))
        counts = struct.pack("<II", len(strip), 0)
        return tiff([(256, 4, 1, width), (257, 4, 1, 2 * rows), (258, 3, 1, 8), (259, 3, 1, 8),
                     (262, 3, 1, 1), (273, 4, 2, offsets), (277, 3, 1, 1), (278, 4, 1, rows),
                     (279, 4, 2, counts)], strip)

    return build(len(build(0)) - len(strip))


def avif_huge():
    # An 8 x 8 AVIF whose image spatial extents (ispe) declare 16,384 x 16,384.
    avif = magick("-size", "8x8", "xc:red", "avif")
    at = avif.index(b"ispe") - 4  # the box's size field
    return avif[:at + 12] + struct.pack(">II", 16384, 16384) + avif[at + 20:]


def riff_chunk(kind, data):
    return kind + struct.pack("<I", len(data)) + data + (b"\0" if len(data) % 2 else b"")


def webp(chunks):
    body = b"WEBP" + b"".join(chunks)
    return b"RIFF" + struct.pack("<I", len(body)) + body


def vp8x(width, height, flags=0):
    return riff_chunk(b"VP8X", struct.pack("<I", flags) + (width - 1).to_bytes(3, "little") +
                      (height - 1).to_bytes(3, "little"))


def webp_small_frame():
    # An animation whose 8,205 x 16,391 canvas holds one lossless frame of
    # 64 x 64 (a flat image from ImageMagick, -define webp:lossless=true).
    frame = riff_chunk(b"VP8L", bytes.fromhex("2f3fc00f1007508a2ad4a37f012021fc7faf45f43ff50300"))
    placement = (0).to_bytes(3, "little") * 2 + (63).to_bytes(3, "little") * 2 + (100).to_bytes(3, "little") + b"\0"
    return webp([vp8x(8205, 16391, 0x02), riff_chunk(b"ANIM", bytes(6)), riff_chunk(b"ANMF", placement + frame)])


def webp_no_frame():
    # A 32,513 x 16,512 canvas and no frame, in a RIFF that declares more
    # bytes than the 31 present.
    canvas = vp8x(32513, 16512)
    return b"RIFF" + struct.pack("<I", 1000) + b"WEBP" + canvas + b"\0"


def webp_lossless_codes():
    # A lossless 10,000 x 10,000 canvas in 106 bytes: the header is sound,
    # the entropy codes after it (0xA5 repeated) do not decode.
    header = b"\x2f" + ((10000 - 1) | (10000 - 1) << 14).to_bytes(4, "little")
    return webp([riff_chunk(b"VP8L", header + b"\xa5" * 81)])


def webp_lossy_stretched():
    # A flat lossy 64 x 64 image from ImageMagick whose frame header declares
    # 16,383 x 16,383: its first partition holds the prediction modes of 16
    # macroblocks, where the declared size has over a million.
    lossy = magick("-size", "64x64", "xc:#2878ff", "-strip", "-quality", "90", "webp")
    at = lossy.index(b"VP8 ") + 8 + 6  # the payload's width and height
    return lossy[:at] + struct.pack("<HH", 16383, 16383) + lossy[at + 4:]


def psd_many_layers():
    # 2,048 raw one-pixel layers, each at a place of its own on a 1,000 x
    # 1,000 RGB canvas, and an RLE merged image of black: the shape of a file
    # of 32,767 such layers whose preview snapshot once drew every layer over
    # the whole canvas, small enough to seed the fuzzers.
    width = height = 1000
    count = 2048
    records, channels = struct.pack(">h", count), b""
    for i in range(count):
        top, left = i * 7919 % height, i * 104729 % width
        records += struct.pack(">iiiiH", top, left, top + 1, left + 1, 4)
        for channel in (-1, 0, 1, 2):
            records += struct.pack(">hI", channel, 3)
        extra = struct.pack(">II", 0, 0) + b"\x03Lyr"
        records += b"8BIMnorm" + bytes([255, 0, 8, 0]) + struct.pack(">I", len(extra)) + extra
        channels += (struct.pack(">H", 0) + bytes([200])) * 4
    info = records + channels
    info += b"\0" * (len(info) % 2)
    layers = struct.pack(">I", len(info)) + info + struct.pack(">I", 0)
    # 1,000 zeros per row: seven runs of 128 and one of 104.
    row = (bytes([0x81, 0]) * 7) + bytes([0x99, 0])
    merged = struct.pack(">H", 1) + struct.pack(">H", len(row)) * (3 * height) + row * (3 * height)
    return (b"8BPS" + struct.pack(">H6xHIIHH", 1, 3, height, width, 8, 3) + struct.pack(">II", 0, 0) +
            struct.pack(">I", len(layers)) + layers + merged)


def riff_size_overflow():
    # A WebP RIFF whose declared size overflows when exiv2 adds its 8-byte
    # header (34 bytes): exiv2 throws std::overflow_error, not its own error.
    return b"RIFF" + struct.pack("<I", 0xFFFFFFFF) + b"WEBP" + riff_chunk(b"VP8X", bytes(10)) + bytes(4)


FIXTURES = {
    "png-wide.png": png_wide,
    "exr-wide-window.exr": exr_wide_window,
    "exr-short-chunks.exr": exr_short_chunks,
    "exr-table-into-header.exr": exr_table_into_header,
    "exr-huge-attribute.exr": exr_huge_attribute,
    "exr-huge-chunks.exr": exr_huge_chunks,
    "tiff-jpeg-strip.tif": tiff_jpeg_strip,
    "tiff-empty-second-strip.tif": tiff_empty_second_strip,
    "avif-huge.avif": avif_huge,
    "webp-small-frame.webp": webp_small_frame,
    "webp-no-frame.webp": webp_no_frame,
    "webp-lossless-codes.webp": webp_lossless_codes,
    "webp-lossy-stretched.webp": webp_lossy_stretched,
    "psd-many-layers.psd": psd_many_layers,
    "metadata-riff-overflow.webp": riff_size_overflow,
}

if __name__ == "__main__":
    for name, make in FIXTURES.items():
        write(name, make())
