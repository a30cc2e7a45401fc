/*
 * Builds PSD and PSB files in memory, field by field, and checks what the inspector makes of sound
 * and damaged ones. The small helpers append big-endian numbers, Resource wraps a payload in a
 * block, and MakePsd puts header, resource section and layer bytes together. Several tests then
 * overwrite a length at a fixed offset, so those offsets depend on the layout the builders
 * produce. No file is read.
 */
#include <gtest/gtest.h>

#include "core/ByteOrder.h"
#include "io/CodecTestSupport.h"
#include "io/inspection/PsdFileInspection.h"

namespace zamo {
namespace {

using Bytes = std::vector<uint8_t>;

void Append(Bytes& to, const Bytes& from) { to.insert(to.end(), from.begin(), from.end()); }
// PSD numbers are big-endian, so the high byte goes first: 0x03ED becomes 03 ED.
Bytes U16(uint16_t v) { return {static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)}; }
Bytes U32(uint32_t v) {
    Bytes b(4);
    StoreU32BE(b.data(), v);
    return b;
}
// PSB files use 64-bit lengths in places where PSD has 32 bits; the high half is written first.
Bytes U64(uint64_t v) {
    Bytes b = U32(static_cast<uint32_t>(v >> 32));
    Append(b, U32(static_cast<uint32_t>(v)));
    return b;
}

// One image resource block with an empty name, padded to an even size.
Bytes Resource(uint16_t id, const Bytes& payload, std::string signature = "8BIM") {
    // The layout is signature (4 bytes), id (2), name (2), size (4), then the payload at offset
    // 12. Tests that falsify the size write to offset 8.
    Bytes block = test::Bytes(signature);
    Append(block, U16(id));
    // An empty name is a zero length byte plus one byte of padding to keep the block even.
    Append(block, {0, 0});
    Append(block, U32(static_cast<uint32_t>(payload.size())));
    Append(block, payload);
    // The padding byte is not counted in the size field: a payload of 3 bytes declares 3 and takes
    // up 4.
    if (payload.size() % 2) block.push_back(0);
    return block;
}

Bytes ResolutionPayload(uint32_t fixed, uint16_t unit) {
    Bytes p = U32(fixed);
    Append(p, U16(unit));
    Append(p, U16(1));
    Append(p, U32(fixed));
    Append(p, U16(unit));
    Append(p, U16(1));
    return p;
}

// The defaults describe an ordinary 8-bit RGB file. Tests fill the struct by position, so the
// order of the fields must stay.
struct PsdHeader {
    uint16_t version = 1;
    uint16_t channels = 3;
    uint16_t bits = 8;
    uint16_t mode = 3;
};

// A 40 x 30 file with the resource blocks and, after them, the raw bytes of
// the layer and mask section.
Bytes MakePsd(const Bytes& resources = {}, const Bytes& layers = {}, PsdHeader header = PsdHeader()) {
    Bytes psd = test::Bytes("8BPS");
    Append(psd, U16(header.version));
    // Fills the six reserved bytes between the version, which ends at 6, and the channel count at
    // 12.
    psd.resize(12, 0);
    Append(psd, U16(header.channels));
    Append(psd, U32(30));  // height
    Append(psd, U32(40));  // width
    Append(psd, U16(header.bits));
    Append(psd, U16(header.mode));
    Append(psd, U32(0));  // no colour mode data
    // This length field lies at offset 30, after the 26-byte header and the empty colour mode
    // section; the resource blocks start at 34.
    Append(psd, U32(static_cast<uint32_t>(resources.size())));
    Append(psd, resources);
    Append(psd, layers);
    return psd;
}

// A PSD layer section whose layer information declares `count` layers.
Bytes LayerSection(int16_t count, uint32_t layerInfoLength = 10) {
    // Declares 100 bytes although only six follow. The layer count is within reach, so the
    // inspector must read it without complaint.
    Bytes section = U32(100);
    Append(section, U32(layerInfoLength));
    // The cast keeps the two's complement bits: -3 is stored as 0xFFFD.
    Append(section, U16(static_cast<uint16_t>(count)));
    return section;
}

FileInspection Inspect(const Bytes& psd) {
    FileFacts file;
    file.FileName = "a.psd";
    return PsdFileInspection::Inspect(psd, file);
}

std::vector<std::string> ResourceRows(const FileInspection& inspection) {
    std::vector<std::string> rows;
    for (const auto& row : inspection.Metadata)
        if (row.Group == "PSD Resource") rows.push_back(row.Name + "=" + row.Value);
    return rows;
}

TEST(PsdFileInspection, SignatureAndTruncatedSections) {
    Bytes short25 = MakePsd();
    // One byte short of the 26-byte header; it gets the same warning as a wrong signature.
    short25.resize(25);
    Bytes wrong = MakePsd();
    wrong[3] = 'X';
    for (const Bytes& bad : {short25, wrong}) {
        const FileInspection inspection = Inspect(bad);
        EXPECT_EQ(inspection.Warnings, std::vector<std::string>{"File does not start with the 8BPS PSD signature."});
        EXPECT_TRUE(inspection.Metadata.empty());
        EXPECT_EQ(inspection.File->DetectedFormat, "");
    }

    Bytes noResources = MakePsd();
    // Ends just before the resource length at offset 30, so header and colour mode length are
    // complete.
    noResources.resize(30);
    EXPECT_EQ(Inspect(noResources).Warnings, std::vector<std::string>{"Truncated before the image resources section."});

    Bytes overlong = MakePsd(Resource(0x07D0, test::Bytes("abcd")));
    // The section really holds one block of 12 + 4 = 16 bytes, the "available" number in the
    // warning.
    StoreU32BE(overlong.data() + 30, 0xFFFFFFF0u);
    const FileInspection cut = Inspect(overlong);
    EXPECT_EQ(cut.Warnings, std::vector<std::string>{"Truncated image resources section (4294967280 bytes declared, "
                                                     "16 available)."});
    // An overlong resource section discards everything, even the facts of the intact header.
    EXPECT_TRUE(cut.Metadata.empty());
    EXPECT_EQ(cut.Image, ImageFacts{});
    EXPECT_EQ(cut.File->DetectedFormat, "");
}

TEST(PsdFileInspection, HeaderFactsAndLayerCount) {
    // A negative count stands for its absolute value, so -3 means 3 layers. Layer information of 0
    // or 1 bytes cannot hold the 16-bit count and quietly gives 0. Only the last case warns: it
    // declares 10 bytes of layer information but ends before the count.
    const struct {
        Bytes layerSection;
        int32_t layers;
        std::vector<std::string> warnings;
    } cases[] = {
        {LayerSection(-3), 3, {}},
        {LayerSection(5, 1), 0, {}},
        {LayerSection(5, 0), 0, {}},
        {U32(0), 0, {}},
        {{0, 0, 0, 5, 0, 0, 0, 10}, 0, {"Truncated layer information section; layer count is unavailable."}},
    };
    for (const auto& c : cases) {
        const FileInspection inspection = Inspect(MakePsd({}, c.layerSection));
        EXPECT_EQ(inspection.Image.LayerCount, c.layers);
        EXPECT_EQ(inspection.Warnings, c.warnings);
    }

    Bytes psbLayers = U64(100);
    Append(psbLayers, U64(10));
    // Both lengths are 64-bit in a PSB, but the layer count still takes 16 bits.
    Append(psbLayers, U16(7));
    const FileInspection psb = Inspect(MakePsd({}, psbLayers, {2, 5, 16, 4}));
    EXPECT_EQ(psb.Image.LayerCount, 7);
    EXPECT_EQ(psb.File->DetectedFormat, "PSB");
    EXPECT_EQ(psb.Metadata[0].Value, "PSB (large document)");
    EXPECT_EQ(psb.Metadata[1].Value, "Cmyk");
    EXPECT_EQ(psb.Metadata[2].Value, "5");
    EXPECT_EQ(psb.Image.Width, 40);
    EXPECT_EQ(psb.Image.Height, 30);
    EXPECT_EQ(psb.Image.BitDepth, 16);
    // CMYK uses four channels, and the fifth counts as alpha.
    EXPECT_TRUE(psb.Image.HasAlpha);

    // Values the inspector cannot map fall back: a depth of 1 is reported as 8 and colour mode 42
    // as RGB.
    const FileInspection odd = Inspect(MakePsd({}, {}, {1, 1, 1, 42}));
    EXPECT_EQ(odd.Image.BitDepth, 8);
    EXPECT_EQ(odd.Image.ColorMode, ColorMode::Rgb);
    EXPECT_FALSE(odd.Image.HasAlpha);
}

TEST(PsdFileInspection, ResolutionResource) {
    const FileInspection ppi = Inspect(MakePsd(Resource(0x03ED, ResolutionPayload(72 << 16, 1))));
    EXPECT_EQ(ResourceRows(ppi), std::vector<std::string>{"0x03ED Resolution info=H 72 ppi, V 72 ppi"});
    EXPECT_EQ(ppi.Image.ResolutionPpi, 72.0);
    EXPECT_EQ(ppi.Image.WidthInches(), 40.0 / 72);

    // 28.35 pixels per centimetre in 16.16 fixed point; such a resolution is not taken.
    const FileInspection ppcm = Inspect(MakePsd(Resource(0x03ED, ResolutionPayload(1857946, 2))));
    // 1857946 / 65536 = 28.350006, shown as 28.35.
    EXPECT_EQ(ResourceRows(ppcm), std::vector<std::string>{"0x03ED Resolution info=H 28.35 ppcm, V 28.35 ppcm"});
    EXPECT_EQ(ppcm.Image.ResolutionPpi, std::nullopt);

    // A short payload is not decoded; a later block can still give the resolution.
    Bytes both = Resource(0x03ED, {1, 2, 3});
    Append(both, Resource(0x03ED, ResolutionPayload(300 << 16, 1)));
    const FileInspection later = Inspect(MakePsd(both));
    EXPECT_EQ(ResourceRows(later), (std::vector<std::string>{"0x03ED Resolution info=(not decoded)",
                                                             "0x03ED Resolution info=H 300 ppi, V 300 ppi"}));
    EXPECT_EQ(later.Image.ResolutionPpi, 300.0);
}

// A 32-bit count of UTF-16 units, not bytes, followed by the units without a terminator.
Bytes UnicodeString(const std::u16string& text) {
    Bytes b = U32(static_cast<uint32_t>(text.size()));
    for (char16_t c : text) Append(b, U16(c));
    return b;
}

TEST(PsdFileInspection, ResourceValues) {
    Bytes version = U32(1);
    version.push_back(1);
    // The length of 15 (5 + 1 + 9) keeps the embedded zero, where the string would otherwise end
    // after "Adobe". The inspector shows it as a space.
    Append(version, UnicodeString(std::u16string(u"Adobe\0Photoshop", 15)));
    Append(version, UnicodeString(u" Adobe Photoshop CS "));
    Bytes noNames = U32(2);
    noNames.push_back(0);
    // A writer name of length 0 and no reader name at all: the row shows the version alone.
    Append(noNames, U32(0));
    // A count so large that its byte length only fits 64 bits: no name.
    Bytes hugeCount = U32(3);
    hugeCount.push_back(0);
    Append(hugeCount, U32(0x7FFFFFFF));
    Bytes negativeCount = U32(4);
    negativeCount.push_back(0);
    // Read as a signed number this is -1. It makes the whole block undecoded, whereas the
    // oversized count above still shows its version.
    Append(negativeCount, U32(0xFFFFFFFF));

    // One IPTC entry: marker 0x1C, record 2, dataset 0x78 = 120, and the length 5 in two bytes,
    // shown as "(2,120) Hello". The next block starts with 0x1D instead, so only its presence and
    // size are given.
    Bytes iptc = {0x1C, 0x02, 0x78, 0x00, 0x05};
    Append(iptc, test::Bytes("Hello"));
    // The one-byte payloads are padded, so the walk must step over the extra byte to find the
    // blocks after them.
    Bytes resources;
    for (const Bytes& block :
         {Resource(0x0404, iptc), Resource(0x0404, {0x1D, 1, 2, 3, 4, 5}), Resource(0x040A, {1}), Resource(0x0411, {0}),
          Resource(0x040F, Bytes(300, 7)), Resource(0x0421, version), Resource(0x0421, noNames),
          Resource(0x0421, hugeCount), Resource(0x0421, negativeCount),
          Resource(0x0424, test::Bytes("<x:xmpmeta>\n</x:xmpmeta>")), Resource(0x07D0, test::Bytes("plain text")),
          Resource(0x07D1, {0, 1, 2, 3}), Resource(0x0BB7, {})})
        Append(resources, block);
    const FileInspection inspection = Inspect(MakePsd(resources));
    EXPECT_EQ(ResourceRows(inspection),
              (std::vector<std::string>{
                  "0x0404 IPTC=(2,120) Hello",
                  "0x0404 IPTC=present (6 bytes)",
                  "0x040A Copyright flag=true",
                  "0x0411 ICC untagged flag=false",
                  "0x040F ICC profile=present (300 bytes)",
                  "0x0421 Version info=version 1, writer 'Adobe Photoshop', reader 'Adobe Photoshop CS'",
                  "0x0421 Version info=version 2",
                  "0x0421 Version info=version 3",
                  "0x0421 Version info=(not decoded)",
                  "0x0424 XMP=<x:xmpmeta> </x:xmpmeta>",
                  "0x07D0 (unrecognized)=plain text",
                  "0x07D1 (unrecognized)=(not decoded)",
                  "0x0BB7 Name of clipping path=(not decoded)",
              }));
    EXPECT_TRUE(inspection.Warnings.empty());
    // Every block is listed, including those whose value could not be decoded.
    EXPECT_EQ(inspection.PsdResources.size(), 13u);
    EXPECT_EQ(inspection.PsdResources[4], (PsdResourceBlock{0x040F, 300}));
}

TEST(PsdFileInspection, DamagedResourceBlocks) {
    Bytes resources = Resource(0x07D0, test::Bytes("ok"));
    // The first block takes 12 + 2 = 14 bytes, so the bad signature is reported at offset 14,
    // counted from the start of the resource section and not of the file.
    Append(resources, Resource(0x07D1, test::Bytes("never read"), "8B64"));
    FileInspection stopped = Inspect(MakePsd(resources));
    EXPECT_EQ(ResourceRows(stopped), std::vector<std::string>{"0x07D0 (unrecognized)=ok"});
    EXPECT_EQ(stopped.Warnings,
              std::vector<std::string>{"Stopped resource walk at offset 14: unexpected block signature '8B64'."});

    // A payload running past the section: the bytes that remain are decoded, and the walk ends.
    Bytes overrun = Resource(0x0403, test::Bytes("caption text"));
    StoreU32BE(overrun.data() + 8, 1000);
    // The falsified size swallows this block as payload of the first, so it gets no row of its
    // own, and the text can only be compared by its beginning.
    Append(overrun, Resource(0x07D0, test::Bytes("hidden")));
    const FileInspection truncated = Inspect(MakePsd(overrun));
    EXPECT_EQ(truncated.Warnings, std::vector<std::string>{"Truncated resource 0x0403 payload (1000 bytes declared)."});
    ASSERT_EQ(ResourceRows(truncated).size(), 1u);
    EXPECT_TRUE(ResourceRows(truncated)[0].starts_with("0x0403 URL=caption text")) << ResourceRows(truncated)[0];
    // The declared length, not the number of bytes that were there.
    EXPECT_EQ(truncated.Metadata.back().ByteLength, 1000);

    // The largest declared size: its padding is counted in 64 bits.
    Bytes largest = Resource(0x07D0, test::Bytes("abc"));
    // The size is odd, so padding rounds it up to 4294967296, which would wrap to 0 in 32 bits.
    StoreU32BE(largest.data() + 8, 0xFFFFFFFFu);
    const FileInspection huge = Inspect(MakePsd(largest));
    EXPECT_EQ(huge.Warnings,
              std::vector<std::string>{"Truncated resource 0x07D0 payload (4294967295 bytes declared)."});
    EXPECT_EQ(huge.PsdResources, (std::vector<PsdResourceBlock>{{0x07D0, 0xFFFFFFFFu}}));
    // The row's byte length is capped at the largest signed 32-bit value, while the block list
    // keeps the full unsigned size.
    EXPECT_EQ(huge.Metadata.back().ByteLength, INT32_MAX);

    // A long name whose size field lies past the section.
    Bytes longName = test::Bytes("8BIM");
    Append(longName, U16(0x07D0));
    // The name's length byte, at offset 6, claims 200 bytes in a section of 14. The walk stops
    // before it has a size, so no block is recorded.
    longName.push_back(200);
    longName.resize(14, 'n');
    const FileInspection named = Inspect(MakePsd(longName));
    EXPECT_EQ(named.Warnings, std::vector<std::string>{"Truncated resource 0x07D0 name at offset 6."});
    EXPECT_TRUE(named.PsdResources.empty());
}

}  // namespace
}  // namespace zamo
