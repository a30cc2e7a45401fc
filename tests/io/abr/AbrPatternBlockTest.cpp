/*
 * Checks how pattern blocks decode into AbrPattern planes and how those planes become grey texture
 * tiles. The tests describe a pattern as plain fields, which are serialised from the inside out:
 * slots into a list, the list into a record, records into a block. Lengths are computed on the
 * way, so changing one field leaves the framing around it consistent. The bytes then go through
 * AbrPatternBlock::DecodeBlock, or inside a whole file through AbrFile::Parse, while the tile test
 * fills AbrPattern by hand. Set a pattern's width and height before building its slots, because
 * the slot helper copies the size at that moment.
 */
#include "io/abr/AbrPatternBlock.h"

#include <gtest/gtest.h>

#include "core/Errors.h"
#include "io/abr/AbrFile.h"
#include "io/abr/AbrTestBytes.h"
#include "io/abr/AbrTipRaster.h"

namespace zamo::abr {
namespace {

using Bytes = std::vector<uint8_t>;
using testbytes::Out;

// One entry of the array list. The depth goes out twice, as a u32 and as a u16, so a test can make
// the two disagree. Right and Bottom are exclusive: Left 5 and Right 15 span 10 columns.
struct Slot {
    uint32_t Written = 1;
    uint32_t WideDepth = 8;
    int32_t Top = 0, Left = 0, Bottom = 0, Right = 0;
    uint16_t Depth = 8;
    uint8_t Compression = 0;
    Bytes Payload;
};

Bytes SlotBytes(const Slot& s) {
    Out o;
    o.U32(s.Written);
    // An unwritten slot is its flag alone, with no length or header after it.
    if (!s.Written) return o.b;
    // The length counts what follows it: 4 bytes of u32 depth, 16 of rectangle, 2 of u16 depth and
    // 1 of compression make 23, then the payload. Eight payload bytes give 31.
    o.U32(static_cast<uint32_t>(23 + s.Payload.size())).U32(s.WideDepth);
    o.U32(s.Top).U32(s.Left).U32(s.Bottom).U32(s.Right).U16(s.Depth).U8(s.Compression).Raw(s.Payload);
    return o.b;
}

struct Pattern {
    uint32_t Version = 1;
    uint32_t Mode = 1;
    std::string Name = "Paper";
    std::string Id = "id-1";
    Bytes Palette;           // indexed only
    bool ExtraFour = false;  // the four bytes some writers put after the palette
    uint32_t ListVersion = 3;
    int32_t Width = 4, Height = 2;
    std::vector<Slot> Slots;
    uint32_t SlotCount = 0;  // 0: the number of slots given
};

Bytes Record(const Pattern& p) {
    Out list;
    list.U32(0).U32(0).U32(p.Height).U32(p.Width);
    // A nonzero SlotCount replaces the true count without adding slots, so a test can declare 65
    // while holding one.
    list.U32(p.SlotCount ? p.SlotCount : static_cast<uint32_t>(p.Slots.size()));
    for (const Slot& s : p.Slots) list.Raw(SlotBytes(s));
    Out r;
    r.U32(p.Version).U32(p.Mode).U32(0).Unicode(p.Name).U8(static_cast<uint32_t>(p.Id.size())).Text(p.Id);
    if (p.Mode == 2) {
        r.Raw(p.Palette);
        // Differs from the list version 3 that otherwise stands here, so a reader that does not
        // step over it meets a wrong version.
        if (p.ExtraFour) r.U32(0xDEADBEEF);
    }
    r.U32(p.ListVersion).U32(static_cast<uint32_t>(list.b.size())).Raw(list.b);
    return r.b;
}

Bytes Block(const std::vector<Pattern>& patterns) {
    Out o;
    for (const Pattern& p : patterns) {
        const Bytes record = Record(p);
        // The length leaves out the zero bytes added after the record. Each record starts on a
        // multiple of four, so padding the whole output pads the record: one of 53 bytes ends at
        // 57 and is filled up to 60.
        o.U32(static_cast<uint32_t>(record.size())).Raw(record);
        while (o.b.size() % 4) o.U8(0);
    }
    return o.b;
}

// A full-size slot of one plane.
Slot Full(const Pattern& p, Bytes plane, uint16_t depth = 8) {
    Slot s;
    s.Bottom = p.Height;
    s.Right = p.Width;
    s.Depth = depth;
    s.WideDepth = depth;
    s.Payload = std::move(plane);
    return s;
}

// Neighbouring bytes differ, so a shifted or swapped plane shows. The cast wraps at 256: a
// 768-byte ramp from 0 runs through 0 to 255 three times.
Bytes Ramp(size_t size, uint8_t start = 1) {
    Bytes b(size);
    for (size_t i = 0; i < size; ++i) b[i] = static_cast<uint8_t>(start + i);
    return b;
}

std::vector<AbrPattern> Decode(const Bytes& block, int64_t budget = AbrFile::DecodeBudget) {
    int64_t used = 0;
    return AbrPatternBlock::DecodeBlock(block, budget, used);
}

// Turns the outcome into text, so a block that decodes unexpectedly fails the comparison with a
// readable value. Only ZamoException is caught; another exception type escapes and fails the test
// itself.
std::string FailureOf(const Bytes& block, int64_t budget = AbrFile::DecodeBudget) {
    try {
        Decode(block, budget);
    } catch (const ZamoException& error) {
        return error.what();
    }
    return "(no failure)";
}

// The cases built from a pattern start again from the valid grey one. Where a case breaks two
// rules at once, the expected message also fixes which check comes first.
TEST(AbrPatternBlockTest, RecordsAndSlotsThatCannotBeReadFailTheBlock) {
    Pattern grey;
    grey.Slots = {Full(grey, Ramp(8))};
    struct Case {
        const char* Message;
        Bytes Block;
    };
    std::vector<Case> cases;
    // As a signed 32-bit number this length would be negative; it has to count as longer than the
    // block.
    cases.push_back({"Truncated pattern block.", Out().U32(0x80000000u).U32(0).b});
    cases.push_back({"Truncated pattern block.", Out().U32(64).U32(1).b});
    Pattern p = grey;
    p.Version = 2;
    cases.push_back({"Pattern version 2 (only 1 is supported).", Block({p})});
    p = grey;
    p.ListVersion = 4;
    cases.push_back({"Virtual memory array list version 4 (only 3 is supported).", Block({p})});
    p = grey;
    p.Width = 0;
    cases.push_back({"Pattern rectangle is empty, negative or beyond the size cap.", Block({p})});
    p = grey;
    // One above the longest edge this check lets through; the budget test uses 30000 and gets past
    // it.
    p.Width = 30001;
    cases.push_back({"Pattern rectangle is empty, negative or beyond the size cap.", Block({p})});
    p = grey;
    p.SlotCount = 65;
    cases.push_back({"Pattern declares 65 array slots (cap 64).", Block({p})});
    p = grey;
    // With the u16 depth at 0 the u32 depth decides, hence the 12 in the message.
    p.Slots[0].WideDepth = 12;
    p.Slots[0].Depth = 0;
    cases.push_back({"Pattern sample depth 12 (1, 8, 16 or 32).", Block({p})});
    p = grey;
    p.Mode = 3;
    // The second plane has the 16 bytes its own depth needs, so its payload is valid. Two planes
    // are also too few for mode 3, so the depths must be compared before the channels are counted.
    p.Slots = {Full(p, Ramp(8)), Full(p, Ramp(16), 16)};
    cases.push_back({"Pattern channels carry different depths.", Block({p})});
    p = grey;
    // The pattern is 4 wide. The 8 payload bytes are also short of the 10 this rectangle needs, so
    // the rectangle is checked before the payload.
    p.Slots[0].Right = 5;
    cases.push_back({"Pattern channel rectangle falls outside the pattern rectangle.", Block({p})});
    p = grey;
    p.Slots[0].Payload.resize(7);
    cases.push_back({"Pattern channel payload is too short for its rectangle.", Block({p})});
    p = grey;
    p.Slots[0].Payload.resize(9);
    cases.push_back({"Raw pattern channel payload does not match its rectangle.", Block({p})});
    p = grey;
    p.Slots[0].Compression = 2;
    cases.push_back({"Pattern compression 2 (0 raw, 1 PackBits).", Block({p})});
    p = grey;
    p.Mode = 3;
    p.Slots = {Full(p, Ramp(8)), Full(p, Ramp(8))};
    cases.push_back({"Pattern has fewer written channels than its colour mode needs.", Block({p})});
    p = grey;
    p.Mode = 2;
    // From the palette on the record holds 700 bytes, 8 of list version and length and 59 of list,
    // 767 in all. That is one short of a 768-byte palette, so the list bytes cannot fill the gap.
    p.Palette = Bytes(700);
    cases.push_back({"Truncated indexed pattern palette.", Block({p})});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Message);
        EXPECT_EQ(FailureOf(c.Block), c.Message);
    }
    // A short array slot: its length below the 23 bytes of its header.
    Out shortSlot;
    // Written by hand, since SlotBytes cannot give a length below 23.
    shortSlot.U32(1).U32(10);
    Out list;
    list.U32(0).U32(0).U32(2).U32(4).U32(1).Raw(shortSlot.b);
    Out r;
    r.U32(1).U32(1).U32(0).Unicode("").U8(0).U32(3).U32(static_cast<uint32_t>(list.b.size())).Raw(list.b);
    EXPECT_EQ(FailureOf(Out().U32(static_cast<uint32_t>(r.b.size())).Raw(r.b).b), "Short virtual memory array.");
}

TEST(AbrPatternBlockTest, SlotsBecomeFullPlanesOfThePattern) {
    // An empty block and one that starts with a zero length read nothing.
    EXPECT_TRUE(Decode({}).empty());
    // Starts away from zero to show that DecodeBlock sets the count afresh instead of adding to
    // it.
    int64_t used = 7;
    EXPECT_TRUE(AbrPatternBlock::DecodeBlock(Out().U32(0).U32(99).b, 1000, used).empty());
    EXPECT_EQ(used, 0);

    // RGB with a fourth slot: the fourth is the alpha plane. Two patterns, the second's record padded.
    Pattern rgb;
    rgb.Mode = 3;
    // The explicit length keeps the zero characters at both ends, where a plain literal would end
    // at the first. The decoded name must have lost them.
    rgb.Name = std::string("\0Rough\0", 7);
    rgb.Slots = {Full(rgb, Ramp(8, 10)), Full(rgb, Ramp(8, 20)), Full(rgb, Ramp(8, 30)), Full(rgb, Ramp(8, 40))};
    // A grey 20 x 20 pattern whose one slot is 10 x 10 at (5, 5), PackBits coded (a literal run per row).
    Pattern offset;
    offset.Width = offset.Height = 20;
    offset.Id = "\xE9";
    Slot slot;
    slot.Top = slot.Left = 5;
    slot.Bottom = slot.Right = 15;
    slot.Compression = 1;
    Out packed;
    // Each row's packed size comes first, for all rows: 11 is one control byte plus ten literals.
    // The control byte 9 announces 9 + 1 literal bytes.
    for (int row = 0; row < 10; ++row) packed.U16(11);
    for (int row = 0; row < 10; ++row) packed.U8(9).Raw(Bytes(10, static_cast<uint8_t>(100 + row)));
    slot.Payload = packed.b;
    offset.Slots = {slot};
    used = 0;
    const std::vector<AbrPattern> patterns = AbrPatternBlock::DecodeBlock(Block({rgb, offset}), 1 << 20, used);
    ASSERT_EQ(patterns.size(), 2u);
    // Four 4 x 2 planes, alpha included, cost 32 bytes. The offset slot costs the 400 of the full
    // 20 x 20 plane, not the 100 of its own rectangle.
    EXPECT_EQ(used, 4 * 8 + 400);
    EXPECT_EQ(patterns[0].Name, "Rough");
    EXPECT_EQ(patterns[0].Channels, (std::vector<Bytes>{Ramp(8, 10), Ramp(8, 20), Ramp(8, 30)}));
    EXPECT_EQ(patterns[0].Alpha, Ramp(8, 40));
    EXPECT_FALSE(patterns[0].Palette);
    const AbrPattern& placed = patterns[1];
    EXPECT_EQ(placed.Id, "\xC3\xA9");  // Latin-1 0xE9 kept as UTF-8
    ASSERT_EQ(placed.Channels.size(), 1u);
    const Bytes& plane = placed.Channels[0];
    ASSERT_EQ(plane.size(), 400u);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            // Row y of the plane comes from row y - 5 of the slot, so row 7 holds 102 in columns 5
            // to 14 and 0 elsewhere.
            const bool inside = x >= 5 && x < 15 && y >= 5 && y < 15;
            ASSERT_EQ(plane[static_cast<size_t>(y * 20 + x)], inside ? 100 + (y - 5) : 0) << x << "," << y;
        }
}

TEST(AbrPatternBlockTest, DepthsPalettesAndBitPlanes) {
    // 1-bit, 10 pixels wide: two bytes a row, the last six bits cleared.
    Pattern bits;
    bits.Mode = 0;
    bits.Width = 10;
    bits.Height = 2;
    bits.Slots = {Full(bits, {0xFF, 0xFF, 0xAA, 0xFF}, 1)};
    // The u16 depth 0 with the u32 depth 8 is read at depth 8.
    Pattern wide;
    wide.Slots = {Full(wide, Ramp(8))};
    wide.Slots[0].Depth = 0;
    // Indexed, with and without the four bytes after the palette.
    Pattern indexed;
    indexed.Mode = 2;
    indexed.Palette = Ramp(768, 0);
    indexed.Slots = {Full(indexed, Ramp(8))};
    // Copied once palette and slots are set, so the two patterns differ in the four extra bytes
    // alone.
    Pattern indexedExtra = indexed;
    indexedExtra.ExtraFour = true;
    // 1-bit slot placed bit by bit at (3, 1) of a 12 x 3 pattern.
    Pattern bitsOffset;
    bitsOffset.Mode = 0;
    bitsOffset.Width = 12;
    bitsOffset.Height = 3;
    Slot bitSlot;
    bitSlot.Top = 1;
    bitSlot.Left = 3;
    bitSlot.Bottom = 2;
    bitSlot.Right = 8;
    bitSlot.Depth = bitSlot.WideDepth = 1;
    bitSlot.Payload = {0xA8};  // 10101
    bitsOffset.Slots = {bitSlot};

    const std::vector<AbrPattern> patterns = Decode(Block({bits, wide, indexed, indexedExtra, bitsOffset}));
    ASSERT_EQ(patterns.size(), 5u);
    EXPECT_EQ(patterns[0].Depth, 1);
    EXPECT_EQ(patterns[0].Channels[0], (Bytes{0xFF, 0xC0, 0xAA, 0xC0}));
    EXPECT_EQ(patterns[1].Depth, 8);
    EXPECT_EQ(patterns[1].Channels[0], Ramp(8));
    EXPECT_EQ(patterns[2].Palette, Ramp(768, 0));
    EXPECT_EQ(patterns[2].Channels[0], Ramp(8));
    EXPECT_EQ(patterns[3].Channels[0], Ramp(8));
    // Row 1 of 12 bits: bits 3, 5 and 7 set -> 0001 0101 0000 0000.
    EXPECT_EQ(patterns[4].Channels[0], (Bytes{0, 0, 0x15, 0x00, 0, 0}));
}

TEST(AbrPatternBlockTest, PlanesAreDebitedFromTheBudgetsBeforeTheyAreMade) {
    Pattern grey;
    grey.Width = grey.Height = 100;
    grey.Slots = {Full(grey, Bytes(10000, 7))};
    // The plane takes 100 x 100 = 10000 bytes: a budget one byte smaller fails, and one of exactly
    // that size passes.
    EXPECT_EQ(FailureOf(Block({grey}), 9999), "Pattern planes exceed the shared decoded-plane budget.");
    EXPECT_EQ(Decode(Block({grey}), 10000).size(), 1u);
    // A small slot of a large pattern is padded to the full size: the padded budget caps it.
    Pattern padded;
    // One payload byte would grow to a plane of 900,000,000 bytes. That fits the 2 GiB passed in
    // below, so it is the separate padded budget that refuses it.
    padded.Width = padded.Height = 30000;
    Slot small;
    small.Bottom = small.Right = 1;
    small.Payload = {1};
    padded.Slots = {small};
    EXPECT_EQ(FailureOf(Block({padded}), int64_t{2} << 30), "Padded pattern planes exceed the padded-plane budget.");

    // In a file, a failing section is a warning and the patterns of earlier sections stay.
    Out samp;
    Out body;
    body.U8(2).Text("s1").Raw(Bytes(264, 0)).U32(0).U32(0).U32(1).U32(1).U16(8).U8(0).U8(255);
    samp.U32(static_cast<uint32_t>(body.b.size())).Raw(body.b);
    while (samp.b.size() % 4) samp.U8(0);
    Pattern bad = grey;
    bad.Version = 9;
    // Adds no padding of its own: the sample bytes and the result of Block already end on a
    // multiple of four.
    const auto section = [](std::string_view tag, const Bytes& payload) {
        return Out().Text("8BIM").Text(tag).U32(static_cast<uint32_t>(payload.size())).Raw(payload).b;
    };
    Pattern small4;
    small4.Slots = {Full(small4, Ramp(8))};
    Out file;
    file.U16(10).U16(2).Raw(section("samp", samp.b)).Raw(section("patt", Block({small4})));
    file.Raw(section("patt", Block({bad})));
    const AbrFileData data = AbrFile::Parse(file.b);
    ASSERT_EQ(data.Patterns.size(), 1u);
    EXPECT_EQ(data.Patterns[0].Id, "id-1");
    EXPECT_EQ(data.Warnings,
              (std::vector<std::string>{"Embedded patterns unreadable: Pattern version 9 (only 1 is supported)."}));
}

// Builds an already decoded pattern, so the tile tests do not depend on the block reader. Palette
// and alpha keep their defaults.
AbrPattern PatternOf(uint32_t mode, int32_t width, int32_t height, uint16_t depth, std::vector<Bytes> channels) {
    AbrPattern p;
    p.Mode = mode;
    p.Width = width;
    p.Height = height;
    p.Depth = depth;
    p.Channels = std::move(channels);
    return p;
}

TEST(AbrPatternBlockTest, PatternsBecomeGreyTextureTiles) {
    // A 1-bit pattern gives no tile; neither does one without channels.
    EXPECT_FALSE(AbrTipRaster::PatternTile(PatternOf(0, 8, 1, 1, {{0xFF}})));
    EXPECT_FALSE(AbrTipRaster::PatternTile(PatternOf(1, 8, 1, 8, {})));
    // CMYK with the first and fourth channels full is white.
    const Bytes full(4, 255);
    auto cmyk = AbrTipRaster::PatternTile(PatternOf(4, 2, 2, 8, {full, Bytes(4, 0), Bytes(4, 0), full}));
    ASSERT_TRUE(cmyk);
    EXPECT_EQ(cmyk->Kind, 1);
    EXPECT_EQ(cmyk->Pixels, full);
    // RGB luma weights; a 2048 x 512 RGB pattern gives a 1024 x 256 tile.
    auto rgb = AbrTipRaster::PatternTile(PatternOf(3, 1, 1, 8, {{255}, {0}, {0}}));
    ASSERT_TRUE(rgb);
    EXPECT_EQ(rgb->Pixels, Bytes{76});  // 0.299 x 255 = 76.2
    // Every sample is 200 in all three planes, so any pixel can be probed after scaling.
    const Bytes big(2048 * 512, 200);
    auto large = AbrTipRaster::PatternTile(PatternOf(3, 2048, 512, 8, {big, big, big}));
    ASSERT_TRUE(large);
    EXPECT_EQ(large->Width, 1024);
    EXPECT_EQ(large->Height, 256);
    EXPECT_EQ(large->Pixels.size(), 1024u * 256u);
    EXPECT_EQ(large->Pixels[5000], 200);
    // Indexed through the palette; 16-bit big-endian; 32-bit floats with NaN, negatives and overshoot.
    AbrPattern indexed = PatternOf(2, 2, 1, 8, {{0, 1}});
    // An entry is three consecutive bytes, so index 1 reads bytes 3 to 5, which are set to white
    // next.
    indexed.Palette = Bytes(768, 0);
    (*indexed.Palette)[3] = (*indexed.Palette)[4] = (*indexed.Palette)[5] = 255;
    EXPECT_EQ(AbrTipRaster::PatternTile(indexed)->Pixels, (Bytes{0, 255}));
    // 0x8000 is 32768 of 65535, or 127.502 of 255, and rounds to 128.
    EXPECT_EQ(AbrTipRaster::PatternTile(PatternOf(1, 2, 1, 16, {{0x80, 0x00, 0xFF, 0xFF}}))->Pixels, (Bytes{128, 255}));
    const Bytes floats = {0x7F, 0xC0, 0, 0, 0xBF, 0x80, 0, 0, 0x40, 0, 0, 0, 0x3F, 0, 0, 0};  // NaN, -1, 2, 0.5
    // NaN and -1 end at 0, 2 is held at 255, and 0.5 x 255 = 127.5 rounds up to 128.
    EXPECT_EQ(AbrTipRaster::PatternTile(PatternOf(1, 4, 1, 32, {floats}))->Pixels, (Bytes{0, 0, 255, 128}));
    // A plane shorter than the pattern gives nothing.
    EXPECT_FALSE(AbrTipRaster::PatternTile(PatternOf(1, 4, 1, 8, {{1, 2}})));
}

}  // namespace
}  // namespace zamo::abr
