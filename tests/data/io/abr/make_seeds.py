"""Writes the ABR seed files: run with python3 in this folder."""
import struct

def u16(v): return struct.pack(">H", v & 0xFFFF)
def u32(v): return struct.pack(">I", v & 0xFFFFFFFF)
def uni(s): return u32(len(s)) + s.encode("utf-16-be")

def packbits_rows(plane, width):
    table, rows = b"", b""
    for y in range(0, len(plane), width):
        row = plane[y:y + width]
        packed = bytes([len(row) - 1]) + row
        table += u16(len(packed)); rows += packed
    return table + rows

def sample(width, height, plane, packed):
    head = u32(0) + u32(0) + u32(height) + u32(width) + u16(8)
    return head + (b"\x01" + packbits_rows(plane, width) if packed else b"\x00" + plane)

tip = bytes((x * 37 + y * 11) & 255 for y in range(9) for x in range(12))
sampled = u32(0) + u16(25) + uni("Sampled Brush 2") + b"\x01" + bytes(8) + sample(12, 9, tip, True)
computed = u32(0) + u16(10) + u16(30) + u16(80) + u16(0) + u16(100)
legacy = u16(2) + u16(2)
for kind, body in ((1, computed), (2, sampled)):
    legacy += u16(kind) + u32(len(body)) + body
open("legacy-v2.abr", "wb").write(legacy)

entry = bytes([4]) + b"$tip" + bytes(10) + sample(12, 9, tip, False)
entry = u32(len(entry)) + entry
entry += bytes(-len(entry) % 4)
def key(k): return u32(0 if len(k) == 4 else len(k)) + k.encode()
desc = (u32(16) + uni("") + key("null") + u32(1) + key("Brsh") + b"VlLs" + u32(1) + b"Objc" + uni("") +
        key("brushPreset") + u32(2) + key("Nm  ") + b"TEXT" + uni("Tip") + key("Brsh") + b"Objc" + uni("") +
        key("sampledBrush") + u32(1) + key("sampledData") + b"TEXT" + uni("$tip"))
def section(tag, payload): return b"8BIM" + tag + u32(len(payload)) + payload
modern = u16(6) + u16(1) + section(b"samp", entry + u32(0)) + section(b"desc", desc)
open("modern-v6.abr", "wb").write(modern)
