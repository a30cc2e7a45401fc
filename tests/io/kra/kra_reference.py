"""Reads a KRA file independently of the editor: the archive through zipfile,
maindoc.xml through ElementTree, and the tile files from the format's layout
with a small LZF decoder of its own. Prints one line per entry, per layer
element, and per paint layer (its canvas pixels in hex, RGBA)."""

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


def main(path):
    archive = zipfile.ZipFile(path)
    for info in archive.infolist():
        print("entry", info.filename, info.compress_type)
    root = ET.fromstring(archive.read("maindoc.xml"))
    ns = "{http://www.calligra.org/DTD/krita}"
    image = root.find(ns + "IMAGE")
    width, height = int(image.get("width")), int(image.get("height"))
    title = image.get("name")

    def walk(element, depth):
        for layer in element.findall(ns + "layers/" + ns + "layer"):
            print("layer", depth, layer.get("nodetype"), layer.get("compositeop"), layer.get("opacity"),
                  layer.get("visible"), layer.get("filename"), layer.get("name"))
            kind = layer.get("nodetype")
            entry = title + "/layers/" + layer.get("filename")
            if kind == "paintlayer":
                default = archive.read(entry + ".defaultpixel")
                print("pixels", layer.get("filename"), tiles(archive.read(entry), width, height, 4,
                                                            bytes([default[2], default[1], default[0], default[3]])).hex())
            elif kind == "transparencymask":
                default = archive.read(entry + ".defaultpixel")
                print("pixels", layer.get("filename"), tiles(archive.read(entry), width, height, 1, default).hex())
            walk(layer, depth + 1)

    walk(image, 0)


main(sys.argv[1])
