/*
 * Reads a few fixed fields from PNG and JPEG headers and returns them as named text tags. Read
 * tells the two formats apart by their first bytes, and ReadPng or ReadJpeg then walks the chunks
 * or segments found by HeaderSegments. Each one of interest goes to a small function that turns it
 * into one directory. Those functions index fixed offsets without checking the size, so the
 * walkers must filter by length first.
 */
#include "io/inspection/ImageHeaderDirectories.h"

#include <string>
#include <string_view>

#include "core/ByteOrder.h"
#include "core/NumberText.h"
#include "io/HeaderSegments.h"
#include "io/png/PngCodec.h"

namespace zamo::ImageHeaderDirectories {
namespace {

using Bytes = std::span<const uint8_t>;

void Add(MetadataDirectory& directory, std::string name, std::string description) {
    directory.Tags.push_back({std::move(name), std::move(description)});
}

// Asks for up to three decimals: 2835 pixels per metre x 0.0254 gives "72.009 dots per inch".
std::string DotsPerInch(double dpi) { return FormatTrimmed(dpi, 3) + " dots per inch"; }

// Reads up to offset 12: width at 0, height at 4, both big-endian, then depth at 8, colour type at
// 9 and interlace at 12. ReadPng therefore passes only chunks with a length of 13.
MetadataDirectory PngHeader(Bytes ihdr) {
    MetadataDirectory directory{"PNG-IHDR", {}};
    const uint8_t depth = ihdr[8], colorType = ihdr[9];
    struct ColorTypeInfo {
        const char* Name;
        int Samples;
    };
    // Indexed by the PNG colour type. Types 1 and 5 do not exist, and their zero sample count
    // marks the gap: 6 gives four samples, while 5 is reported as "Unknown (5)".
    static constexpr ColorTypeInfo types[] = {{"Greyscale", 1},
                                              {"", 0},
                                              {"True Color", 3},
                                              {"Indexed Color", 1},
                                              {"Greyscale with Alpha", 2},
                                              {"", 0},
                                              {"True Color with Alpha", 4}};
    Add(directory, "Image Width", std::to_string(LoadU32BE(ihdr.data())));
    Add(directory, "Image Height", std::to_string(LoadU32BE(ihdr.data() + 4)));
    Add(directory, "Bit Depth", std::to_string(depth));
    // The bounds test must come first, since colorType is a raw byte from the file and may be up
    // to 255.
    if (colorType < std::size(types) && types[colorType].Samples > 0) {
        Add(directory, "Color Type", types[colorType].Name);
        Add(directory, "Samples Per Pixel", std::to_string(types[colorType].Samples));
    } else {
        Add(directory, "Color Type", "Unknown (" + std::to_string(colorType) + ")");
    }
    Add(directory, "Interlace Method", ihdr[12] == 1 ? "Adam7 Interlace" : "No Interlace");
    return directory;
}

// Two big-endian 32-bit densities, then a unit byte at offset 8. Without metres as the unit the
// numbers give only the pixel's shape, so no resolution tag is added.
MetadataDirectory PngPhysicalSize(Bytes phys) {
    MetadataDirectory directory{"PNG-pHYs", {}};
    const uint32_t x = LoadU32BE(phys.data()), y = LoadU32BE(phys.data() + 4);
    const bool metres = phys[8] == 1;
    Add(directory, "Pixels Per Unit X", std::to_string(x));
    Add(directory, "Pixels Per Unit Y", std::to_string(y));
    Add(directory, "Unit Specifier", metres ? "Metres" : "Unspecified");
    if (metres) Add(directory, "X Resolution", DotsPerInch(x * 0.0254));
    return directory;
}

// The chunks before the image data.
std::vector<MetadataDirectory> ReadPng(Bytes bytes) {
    std::vector<MetadataDirectory> directories;
    for (const HeaderSegments::PngChunk& chunk : HeaderSegments::PngChunks(HeaderSegments::ByteSource::Of(bytes))) {
        const Bytes data = SubSpan(bytes, chunk.Offset, chunk.Length);
        // The exact length is needed because the header functions use fixed offsets; a chunk of
        // another length is passed over.
        if (chunk.Is("IHDR") && chunk.Length == 13) directories.push_back(PngHeader(data));
        if (chunk.Is("pHYs") && chunk.Length == 9) directories.push_back(PngPhysicalSize(data));
    }
    return directories;
}

// The segment starts with "JFIF" and a zero byte, then version at 5 and 6, units at 7 and
// densities at 8 and 10. It needs 12 bytes, which ReadJpeg checks.
MetadataDirectory JfifHeader(Bytes app0) {
    MetadataDirectory directory{"JFIF", {}};
    const uint8_t units = app0[7];
    const uint16_t x = LoadU16BE(app0.data() + 8), y = LoadU16BE(app0.data() + 10);
    // The minor number is padded to two digits, so the bytes 1 and 2 give "1.02".
    Add(directory, "Version", std::to_string(app0[5]) + "." + (app0[6] < 10 ? "0" : "") + std::to_string(app0[6]));
    Add(directory, "Resolution Units", units == 1 ? "inch" : units == 2 ? "centimetre" : "none");
    Add(directory, "X Density", std::to_string(x));
    Add(directory, "Y Density", std::to_string(y));
    // A density per centimetre is converted, 28 giving 71.12 dots per inch. Without a unit the
    // densities are only a ratio, and no resolution is given.
    if (units == 1 || units == 2) Add(directory, "X Resolution", DotsPerInch(units == 2 ? x * 2.54 : x));
    return directory;
}

// Needs six bytes. The frame header stores the height before the width, at offsets 1 and 3.
MetadataDirectory JpegFrame(uint8_t marker, Bytes sof) {
    MetadataDirectory directory{"JPEG", {}};
    Add(directory, "Compression Type",
        marker == 0xC2 || marker == 0xC6 || marker == 0xCA || marker == 0xCE ? "Progressive"
                                                                             : "Baseline or sequential");
    Add(directory, "Bits Per Sample", std::to_string(sof[0]) + " bits");
    Add(directory, "Image Height", std::to_string(LoadU16BE(sof.data() + 1)) + " pixels");
    Add(directory, "Image Width", std::to_string(LoadU16BE(sof.data() + 3)) + " pixels");
    Add(directory, "Samples Per Pixel", std::to_string(sof[5]));
    return directory;
}

// C4, C8 and CC lie inside the range but do not start a frame: they are Huffman tables, a reserved
// marker and arithmetic coding conditions.
bool IsFrameMarker(uint8_t marker) {
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// The marker segments up to the start of the scan.
std::vector<MetadataDirectory> ReadJpeg(Bytes bytes) {
    std::vector<MetadataDirectory> directories;
    bool frameSeen = false;
    for (const HeaderSegments::JpegSegment& found :
         HeaderSegments::JpegSegments(HeaderSegments::ByteSource::Of(bytes))) {
        const Bytes segment = SubSpan(bytes, found.Offset, found.Length);
        // The explicit length of 5 keeps the zero byte in the view; without it the text would end
        // after "JFIF".
        if (found.Marker == 0xE0 && segment.size() >= 12 && MatchesAt(segment, 0, std::string_view("JFIF\0", 5)))
            directories.push_back(JfifHeader(segment));
        // Only the first frame long enough to read is reported; a shorter one does not set the
        // flag, so a later frame can still be used.
        if (IsFrameMarker(found.Marker) && !frameSeen && segment.size() >= 6) {
            directories.push_back(JpegFrame(found.Marker, segment));
            frameSeen = true;
        }
    }
    return directories;
}

}  // namespace

std::vector<MetadataDirectory> Read(Bytes bytes) {
    if (MatchesAt(bytes, 0, PngCodec::Signature)) return ReadPng(bytes);
    if (bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF) return ReadJpeg(bytes);
    return {};
}

}  // namespace zamo::ImageHeaderDirectories
