"""Reads a KRA file independently of the editor: the archive through zipfile,
maindoc.xml through ElementTree, and the tile files from the format's layout
with a small LZF decoder of its own, and the layer-style library with a
descriptor reader of its own. Prints one line per entry, per layer element,
per paint layer (its canvas pixels in hex, RGBA), per layer-style reference
and per style of the library (its identifier and effect keys)."""

import struct
import sys
import xml.etree.ElementTree as ET
import zipfile


def lzf(data, size):
    out = bytearray()
    i = 0
    while i < len(data):
        c = data[i]
        i += 1
        if c < 32:
            out += data[i:i + c + 1]
            i += c + 1
        else:
            n = c >> 5
            if n == 7:
                n += data[i]
                i += 1
            back = ((c & 31) << 8) + data[i] + 1
            i += 1
            for _ in range(n + 2):
                out.append(out[-back])
    assert len(out) == size, (len(out), size)
    return bytes(out)


def tiles(blob, width, height, channels, default):
    head, _, rest = blob.partition(b"DATA ")
    fields = dict(line.split(" ", 1) for line in head.decode().splitlines() if " " in line)
    assert fields["TILEWIDTH"] == "64" and fields["TILEHEIGHT"] == "64"
    size = int(fields["PIXELSIZE"])
    count_line, _, body = rest.partition(b"\n")
    canvas = bytearray(default * (width * height))
    pos = 0
    for _ in range(int(count_line)):
        end = body.index(b"\n", pos)
        x, y, method, length = body[pos:end].decode().split(",")
        x, y, length = int(x), int(y), int(length)
        data = body[end + 1:end + 1 + length]
        pos = end + 1 + length
        assert method == "LZF" and data[0] == 1
        raw = lzf(data[1:], 64 * 64 * size)
        for row in range(64):
            for col in range(64):
                cx, cy = x + col, y + row
                if not (0 <= cx < width and 0 <= cy < height):
                    continue
                cell = row * 64 + col
                planes = [raw[p * 4096 + cell] for p in range(size)]
                at = (cy * width + cx) * channels
                if channels == 4:
                    b, g, r, a = planes
                    canvas[at:at + 4] = bytes([r, g, b, a])
                else:
                    canvas[at] = planes[0]
    return bytes(canvas)


class Descriptors:
    """The action-descriptor values a layer-style library holds."""

    def __init__(self, data, at):
        self.data, self.at = data, at

    def u32(self):
        value = struct.unpack(">I", self.data[self.at:self.at + 4])[0]
        self.at += 4
        return value

    def raw(self, n):
        value = self.data[self.at:self.at + n]
        assert len(value) == n
        self.at += n
        return value

    def key(self):
        n = self.u32()
        return self.raw(n or 4).decode("ascii")

    def text(self):
        n = self.u32()
        units = self.raw(2 * n).decode("utf-16-be")
        assert units.endswith("\0")
        return units[:-1]

    def value(self, tag):
        if tag == "Objc":
            return self.body()
        if tag == "TEXT":
            return self.text()
        if tag == "bool":
            return self.raw(1) == b"\1"
        if tag == "enum":
            return (self.key(), self.key())
        if tag == "UntF":
            return (self.raw(4).decode(), struct.unpack(">d", self.raw(8))[0])
        if tag == "doub":
            return struct.unpack(">d", self.raw(8))[0]
        if tag == "long":
            return struct.unpack(">i", self.raw(4))[0]
        if tag == "VlLs":
            return [self.value(self.raw(4).decode()) for _ in range(self.u32())]
        raise ValueError(tag)

    def body(self):
        assert self.text() == ""
        class_id = self.key()
        items = []
        for _ in range(self.u32()):
            key = self.key()
            items.append((key, self.value(self.raw(4).decode())))
        return class_id, items


def styles(data):
    assert data[:12] == b"\0\x028BSL\0\x03\0\0\0\0" and len(data) % 4 == 0
    count = struct.unpack(">I", data[12:16])[0]
    at = 16
    for _ in range(count):
        length = struct.unpack(">I", data[at:at + 4])[0]
        reader = Descriptors(data, at + 4)
        assert reader.u32() == 16
        identity = dict(reader.body()[1])
        assert reader.u32() == 16
        class_id, items = reader.body()
        assert class_id == "Styl" and reader.at == at + 4 + length
        lefx = dict(items)["Lefx"][1]
        print("style", identity["Idnt"], ",".join(key for key, _ in lefx))
        at += 4 + length


def main(path):
    archive = zipfile.ZipFile(path)
    for info in archive.infolist():
        print("entry", info.filename, info.compress_type)
        if info.filename.endswith("/annotations/layerstyles.asl"):
            styles(archive.read(info))
    root = ET.fromstring(archive.read("maindoc.xml"))
    ns = "{http://www.calligra.org/DTD/krita}"
    image = root.find(ns + "IMAGE")
    width, height = int(image.get("width")), int(image.get("height"))
    title = image.get("name")

    def walk(element, depth):
        for layer in element.findall(ns + "layers/" + ns + "layer"):
            print("layer", depth, layer.get("nodetype"), layer.get("compositeop"), layer.get("opacity"),
                  layer.get("visible"), layer.get("filename"), layer.get("name"))
            if layer.get("layerstyle") is not None:
                print("layerstyle", layer.get("filename"), layer.get("layerstyle"))
            kind = layer.get("nodetype")
            entry = title + "/layers/" + layer.get("filename")
            if kind == "paintlayer":
                default = archive.read(entry + ".defaultpixel")
                print("pixels", layer.get("filename"), tiles(archive.read(entry), width, height, 4,
                                                            bytes([default[2], default[1], default[0], default[3]])).hex())
            elif kind == "transparencymask":
                default = archive.read(entry + ".pixelselection.defaultpixel")
                print("pixels", layer.get("filename"),
                      tiles(archive.read(entry + ".pixelselection"), width, height, 1, default).hex())
            walk(layer, depth + 1)

    walk(image, 0)


main(sys.argv[1])
