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

# A version 10 set with an embedded RGB pattern that a textured preset uses,
# a dual brush and tool options.
def pattern_record(width, height):
    planes = b""
    for c in range(4):  # three colour slots and an alpha slot
        plane = bytes(((x + y) * (c + 3)) & 255 for y in range(height) for x in range(width))
        planes += u32(1) + u32(23 + len(plane)) + u32(8) + u32(0) + u32(0) + u32(height) + u32(width)
        planes += u16(8) + b"\x00" + plane
    vmal = u32(0) + u32(0) + u32(height) + u32(width) + u32(4) + planes
    rec = u32(1) + u32(3) + u32(0) + uni("Paper") + bytes([3]) + b"p-1" + u32(3) + u32(len(vmal)) + vmal
    return u32(len(rec)) + rec + bytes(-len(rec) % 4)
def untf(k, v): return key(k) + b"UntF" + b"#Prc" + struct.pack(">d", v)
def doub(k, v): return key(k) + b"doub" + struct.pack(">d", v)
def bool_(k, v): return key(k) + b"bool" + bytes([1 if v else 0])
def text(k, v): return key(k) + b"TEXT" + uni(v)
def enum(k, t, v): return key(k) + b"enum" + key(t) + key(v)
def obj(k, cls, items): return key(k) + b"Objc" + uni("") + key(cls) + u32(len(items)) + b"".join(items)
preset_items = [
    text("Nm  ", "Textured"),
    obj("Brsh", "computedBrush", [doub("Dmtr", 40), untf("Hrdn", 80), untf("Spcn", 30)]),
    bool_("useTexture", True),
    obj("Txtr", "Ptrn", [text("Nm  ", "Paper"), text("Idnt", "p-1")]),
    enum("textureBlendMode", "BlnM", "Mltp"),
    obj("dualBrush", "dualBrush", [bool_("useDualBrush", True), obj("Brsh", "computedBrush", [doub("Dmtr", 12)])]),
    bool_("useTipDynamics", True),
    obj("szVr", "brVr", [doub("bVTy", 2), untf("jitter", 25)]),
    obj("toolOptions", "brushPreset", [untf("Opct", 80), enum("Md  ", "BlnM", "Mltp")]),
]
desc10 = (u32(16) + uni("") + key("null") + u32(1) + key("Brsh") + b"VlLs" + u32(1) + b"Objc" + uni("") +
          key("brushPreset") + u32(len(preset_items)) + b"".join(preset_items))
modern10 = u16(10) + u16(2) + section(b"patt", pattern_record(16, 8) + u32(0)) + section(b"desc", desc10)
open("modern-v10-patterns.abr", "wb").write(modern10)
