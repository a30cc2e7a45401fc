/*
 * Feeds hand-built image-resource sections and descriptors to the PSD readers and writers and
 * checks the decoded model or the bytes that come out. Builder lays down big-endian bytes and
 * wraps them in blocks. The tests of WithPoints and WithBounds read a stored section, change the
 * model, pass both in and compare the result with a section built by the same lambda, or read it
 * back. The last test imports the shared fixtures, turns the resources into text lines and
 * compares them with those of a psd_tools script; without fixtures or psd_tools it is skipped.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "core/ByteOrder.h"
#include "core/Errors.h"
#include "io/ExchangeFormats.h"
#include "io/psd/PsdDescriptor.h"
#include "io/psd/PsdFixtures.h"
#include "io/psd/PsdImageResources.h"
#include "io/psd/PsdImportResult.h"
#include "io/psd/PsdOracle.h"

namespace zamo::psd {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// Big-endian byte building for hand-made resources and descriptors.
struct Builder {
    // The bytes so far. The methods append here and return the builder, so calls chain, and a
    // finished part is handed to Raw or Block through this field.
    Bytes b;
    Builder& U8(uint8_t v) { return b.push_back(v), *this; }
    Builder& U16(uint16_t v) { return U8(v >> 8).U8(v & 0xFF); }
    Builder& U32(uint32_t v) { return U16(v >> 16).U16(v & 0xFFFF); }
    Builder& I32(int32_t v) { return U32(static_cast<uint32_t>(v)); }
    // Reads exactly four characters, so a shorter tag must be padded with spaces by the caller.
    Builder& Tag(const char* t) {
        for (int i = 0; i < 4; ++i) U8(static_cast<uint8_t>(t[i]));
        return *this;
    }
    Builder& Raw(const Bytes& r) { return b.insert(b.end(), r.begin(), r.end()), *this; }
    // The count is in UTF-16 units and no terminator is added; a test that wants a trailing NUL
    // puts it into the string, where it counts as a unit.
    Builder& Unicode(const std::u16string& s) {
        U32(static_cast<uint32_t>(s.size()));
        for (char16_t c : s) U16(c);
        return *this;
    }
    // A four-character key is stored with length 0, and a key of another size with its real
    // length: "null" becomes 0 and four bytes, "bounds" becomes 6 and six bytes.
    Builder& Key(const std::string& k) {
        U32(k.size() == 4 ? 0 : static_cast<uint32_t>(k.size()));
        for (char c : k) U8(static_cast<uint8_t>(c));
        return *this;
    }
    Builder& Double(double d) {
        // The bit pattern is taken as a 64-bit integer so that its high half can be written first,
        // whatever the byte order of the host.
        uint64_t v = std::bit_cast<uint64_t>(d);
        return U32(static_cast<uint32_t>(v >> 32)).U32(static_cast<uint32_t>(v));
    }
    // An image-resource block with an optional Pascal name.
    Builder& Block(uint16_t id, const Bytes& data, const std::string& name = {}) {
        // The name with its length byte is padded to an even size, and so is the data, but the
        // size field holds the unpadded count. "Work" takes 1 + 4 bytes and one pad byte; "Bad"
        // takes 1 + 3 and none. A reader that forgets either pad loses the start of the next
        // block.
        Tag("8BIM").U16(id).U8(static_cast<uint8_t>(name.size()));
        for (char c : name) U8(static_cast<uint8_t>(c));
        if ((name.size() + 1) % 2) U8(0);
        U32(static_cast<uint32_t>(data.size())).Raw(data);
        if (data.size() % 2) U8(0);
        return *this;
    }
};

// One 26-byte path record: selector and 24 bytes.
Bytes PathRecord(uint16_t selector, std::initializer_list<int32_t> values = {}) {
    // At most six values fit, as 2 + 6 * 4 = 26. The loop below only fills up with zeros and does
    // not cut a longer list.
    Builder r;
    r.U16(selector);
    for (int32_t v : values) r.I32(v);
    while (r.b.size() < 26) r.U8(0);
    return r.b;
}

TEST(PsdDescriptorTest, ReadsEveryValueKindWithTheEncodingsRules) {
    Builder d;
    // The 9 counts stored items, so the repeated "long" key is included although the result holds
    // it once.
    d.Unicode(u"").Key("null").U32(9);
    // The length 7 is given because a string built from the bare literal would stop at the NUL.
    d.Key("Nm  ").Tag("TEXT").Unicode(std::u16string(u"Cheeky\0", 7));
    d.Key("long").Tag("long").I32(-7);
    // A stored 2 checks that a nonzero byte other than 1 also reads as true.
    d.Key("bool").Tag("bool").U8(2);
    d.Key("unit").Tag("UntF").Tag("#Nne").Double(5);
    d.Key("pct").Tag("UntF").Tag("#Prc").Double(50);
    d.Key("textGridding").Tag("enum").Key("tdtyp").Key("None");
    // The class name "A" takes 4 + 2 bytes, and the zero word brings it to 8. Without skipping it
    // the reader would take the padding for the start of the class key.
    d.Key("cls").Tag("type").Unicode(u"A").U16(0).Key("Clr ");  // odd name: two padding bytes
    d.Key("list").Tag("VlLs").U32(2).Tag("long").I32(1).Tag("doub").Double(0.5);
    d.Key("long").Tag("long").I32(42);  // a repeated key keeps the last value
    SliceCursor cursor(d.b);
    const DescriptorStructure s = PsdDescriptorParser::ReadDescriptorStructure(cursor);
    // The cursor must stand exactly at the end. That also shows that the eight bytes of the #Nne
    // value were consumed, although the value reported for it is 0.
    EXPECT_EQ(cursor.Position(), d.b.size());
    EXPECT_EQ(s.ClassId, (Bytes{'n', 'u', 'l', 'l'}));
    EXPECT_EQ(*s.Get<std::string>("Nm  "), std::string("Cheeky") + '\0') << "a trailing NUL stays in the text";
    EXPECT_EQ(*s.Get<int32_t>("long"), 42);
    EXPECT_TRUE(*s.Get<bool>("bool"));
    EXPECT_EQ(s.Get<UnitFloatStructure>("unit")->Unit, UnitKind::None);
    EXPECT_EQ(s.Get<UnitFloatStructure>("unit")->Value, 0) << "#Nne carries no number";
    EXPECT_EQ(s.Get<UnitFloatStructure>("pct")->Value, 50);
    EXPECT_EQ(s.EnumValue("textGridding"), "None");
    EXPECT_EQ(s.Get<ClassStructure>("cls")->ClassId, (Bytes{'C', 'l', 'r', ' '}));
    ASSERT_EQ(s.Get<FieldList>("list")->Items.size(), 2u);
    EXPECT_EQ(*s.Get<FieldList>("list")->Items[1].As<double>(), 0.5);
}

// Each case is a descriptor with one thing wrong. The length 0x80000000 is negative when taken as
// a signed 32-bit number, the short list announces three items and stores none, and the last
// string announces 1000 units with nothing behind it.
TEST(PsdDescriptorTest, DamagedInputFailsWithTheReadersErrors) {
    const struct {
        const char* Name;
        Bytes Data;
        const char* Message;  // empty: an out-of-range error
    } cases[] = {
        {"unknown tag", Builder().Unicode(u"").Key("null").U32(1).Key("x   ").Tag("what").b, "Invalid TypeOS field."},
        {"unknown unit", Builder().Unicode(u"").Key("null").U32(1).Key("x   ").Tag("UntF").Tag("#Foo").Double(1).b,
         "Invalid unit name."},
        {"unit array length",
         Builder().Unicode(u"").Key("null").U32(1).Key("x   ").Tag("UnFl").Tag("#Pxl").U32(0x80000000u).b,
         "Invalid unit float array length."},
        {"list shorter than its count", Builder().Unicode(u"").Key("null").U32(1).Key("x   ").Tag("VlLs").U32(3).b, ""},
        {"string past the end", Builder().U32(1000).b, ""},
    };
    for (const auto& c : cases) {
        SliceCursor cursor(c.Data);
        try {
            PsdDescriptorParser::ReadDescriptorStructure(cursor);
            // Reached only when the read returns normally, which would otherwise let the case pass
            // without a check.
            ADD_FAILURE() << c.Name << " read";
        } catch (const ZamoException& e) {
            EXPECT_STREQ(e.what(), c.Message) << c.Name;
        } catch (const ArgumentOutOfRangeError&) {
            // Comparing with an empty string ties the error type to the table: a case that names a
            // message fails here, and a case with none fails in the handler above unless that
            // exception's text is empty.
            EXPECT_STREQ("", c.Message) << c.Name;
        }
    }
    // A hostile nesting ends with our error, not the stack.
    Builder deep;
    deep.Unicode(u"").Key("null").U32(1);
    // Every level declares one item that is itself a descriptor, so a reader that recurses without
    // a depth limit would go 10,000 levels down.
    for (int i = 0; i < 10000; ++i) deep.Key("x   ").Tag("Objc").Unicode(u"").Key("null").U32(1);
    SliceCursor cursor(deep.b);
    EXPECT_THROW(PsdDescriptorParser::ReadDescriptorStructure(cursor), ZamoException);
}

TEST(PsdImageResourcesTest, PathsDecodeAsStoredAndUndecodedOnesAreListed) {
    Builder fill, broken, working, clip;
    // A value's upper 16 bits are the first field after the selector, so 0x00010000 stores a 1
    // there. In a contour record (selector 0 or 3) that field is the number of knots.
    fill.Raw(PathRecord(6)).Raw(PathRecord(8, {0x00010000}));  // fill-all flag 1, no contours
    // A closed contour announcing 3 knots with only 2 after it.
    broken.Raw(PathRecord(6)).Raw(PathRecord(0, {0x00030000})).Raw(PathRecord(1)).Raw(PathRecord(2));
    // Selector 3 opens an open contour and 5 is a knot in it. A knot holds three points, each with
    // the vertical value first, and the anchor is the middle one. Coordinates have 24 fraction
    // bits: 0x00800000 / 0x01000000 = 0.5 for AnchorY and 0x00400000 gives 0.25 for AnchorX.
    working.Raw(PathRecord(6))
        .Raw(PathRecord(3, {0x00010000}))
        .Raw(PathRecord(5, {0, 0, 0x00800000, 0x00400000, 0, 0}));
    clip.U8(4).Raw({'C', 'l', 'i', 'p'}).U16(1).U16(0x8000).U16(0);
    Builder section;
    // The blocks are out of number order and the damaged one stands between two good ones, so the
    // test shows that one bad path costs neither the path before it nor the one after it.
    section.Block(2001, fill.b, "Second").Block(2000, broken.b, "Bad").Block(1025, working.b, "Work");
    section.Block(2999, clip.b);
    const auto [paths, undecoded] = PsdDocumentPaths::Read(section.b);
    ASSERT_TRUE(paths);
    ASSERT_EQ(paths->Paths.size(), 2u);
    EXPECT_EQ(paths->Paths[0].Name, "Second");
    EXPECT_TRUE(paths->Paths[0].Contours.empty());
    // The field is optional, so this fails both for a false flag and for a path where no flag was
    // read.
    EXPECT_EQ(paths->Paths[0].InitialFillAll, true);
    EXPECT_TRUE(paths->Paths[1].IsWorkingPath) << "the working path comes last";
    ASSERT_EQ(paths->Paths[1].Contours.size(), 1u);
    EXPECT_FALSE(paths->Paths[1].Contours[0].Closed);
    EXPECT_EQ(paths->Paths[1].Contours[0].Knots[0].AnchorY, 0.5);
    EXPECT_EQ(paths->Paths[1].Contours[0].Knots[0].AnchorX, 0.25);
    EXPECT_EQ(undecoded, std::vector<uint16_t>{2000});
    EXPECT_EQ(paths->ClippingPathName, "Clip");
    EXPECT_DOUBLE_EQ(*paths->ClippingFlatness, 1.4999923706054688);
}

// A crop or a turn of the canvas moves the document's paths; the save writes
// their points where they are now into the blocks the file came with, which
// keep every other record (the knot kinds, the fill rule, the fill flag), and
// leaves a block whose path no longer pairs with the model's as it was.
TEST(PsdImageResourcesTest, PathPointsAreWrittenWhereTheDocumentHasThem) {
    using Knot = std::array<int32_t, 6>;
    // Builds a whole section around three given knots. Stored and expected bytes come from the
    // same code, so a comparison shows up a change in any record other than the intended points.
    const auto section = [](Knot first, Knot second, Knot work) {
        const auto knot = [](uint16_t selector, Knot k) {
            return PathRecord(selector, {k[0], k[1], k[2], k[3], k[4], k[5]});
        };
        Builder saved, broken, working, clip;
        saved.Raw(PathRecord(6)).Raw(PathRecord(8, {0x00010000}));
        // One closed contour with a knot of each kind, selectors 1 and 2, so that a writer that
        // normalised the selectors would be caught.
        saved.Raw(PathRecord(0, {0x00020000})).Raw(knot(1, first)).Raw(knot(2, second));
        // Three knots are announced and one is stored, so this block does not decode. It comes
        // first in the section, and the writer must pair the later blocks with the model without
        // counting it.
        broken.Raw(PathRecord(6)).Raw(PathRecord(0, {0x00030000})).Raw(PathRecord(1));
        working.Raw(PathRecord(6)).Raw(PathRecord(3, {0x00010000})).Raw(knot(5, work));
        clip.U8(7).Raw({'O', 'u', 't', 'l', 'i', 'n', 'e'}).U16(1).U16(0x8000);
        Builder s;
        s.Block(2000, broken.b, "Bad").Block(2001, saved.b, "Outline").Block(1025, working.b);
        // Block 1005 has nothing to do with paths and has to come through byte for byte.
        s.Block(2999, clip.b).Block(1005, Bytes(16, 1));
        return s.b;
    };
    // The same 24-bit fractions as raw integers, of the unit canvas: 0.5, 0.25 and 0.125. They are
    // exact in binary, so the comparisons below need no tolerance.
    constexpr int32_t Half = 0x00800000, Quarter = 0x00400000, Eighth = 0x00200000;
    const Bytes stored = section({Half, Half, Half, Half, Half, Half}, {Quarter, 0, Quarter, 0, Quarter, 0},
                                 {0, Eighth, 0, Eighth, 0, Eighth});
    const DocumentPaths read = *PsdDocumentPaths::Read(stored).first;
    // The saved and the working path; the damaged block has no entry in the model.
    ASSERT_EQ(read.Paths.size(), 2u);

    // Every point a quarter of the canvas to the left and an eighth down.
    DocumentPaths moved = read;
    for (DocumentPath& path : moved.Paths)
        for (PathContour& contour : path.Contours)
            for (PathKnot& k : contour.Knots) {
                // The handles move together with their anchor, as they are stored as positions and
                // not as distances from it.
                for (double* x : {&k.AnchorX, &k.PrecedingX, &k.LeavingX}) *x -= 0.25;
                for (double* y : {&k.AnchorY, &k.PrecedingY, &k.LeavingY}) *y += 0.125;
            }
    // The same shift in raw units, for knots stored vertical first. The first knot goes from (0.5,
    // 0.5) to y 0.625 and x 0.25. The second goes from x 0 to -0.25, so a point left of the canvas
    // must be written as a negative number.
    constexpr int32_t Y = Eighth, X = -Quarter;
    EXPECT_EQ(PsdDocumentPaths::WithPoints(stored, moved),
              section({Half + Y, Half + X, Half + Y, Half + X, Half + Y, Half + X},
                      {Quarter + Y, X, Quarter + Y, X, Quarter + Y, X}, {Y, Eighth + X, Y, Eighth + X, Y, Eighth + X}));
    // Reading the written section again has to give the moved model exactly, names, flags and
    // clipping path included.
    EXPECT_EQ(PsdDocumentPaths::Read(PsdDocumentPaths::WithPoints(stored, moved)).first, moved);

    // The saved path lost a knot: its block stays as the file had it.
    DocumentPaths reshaped = moved;
    // Pairing is decided block by block: the stored contour has two knots and the model now one,
    // so that block is left alone while the working path still gets its new points.
    reshaped.Paths[0].Contours[0].Knots.pop_back();
    EXPECT_EQ(PsdDocumentPaths::WithPoints(stored, reshaped),
              section({Half, Half, Half, Half, Half, Half}, {Quarter, 0, Quarter, 0, Quarter, 0},
                      {Y, Eighth + X, Y, Eighth + X, Y, Eighth + X}));
    // Paths as the file has them leave the section as it is.
    EXPECT_EQ(PsdDocumentPaths::WithPoints(stored, read), stored);
}

TEST(PsdImageResourcesTest, SlicesReadBothLayoutsAndReportWhatDoesNotDecode) {
    // The announced count and the number of slices really stored are separate, so a block can
    // promise more than it holds. originOne adds the associated id that is present only for origin
    // 1.
    auto flat = [](int count, int stored, bool originOne) {
        Builder s;
        // The group rectangle is stored top, left, bottom, right, while the slice rectangles
        // further down are left, top, right, bottom.
        s.I32(6).I32(0).I32(0).I32(10).I32(20).Unicode(u"Group").I32(count);
        for (int i = 0; i < stored; ++i) {
            s.I32(i).I32(0).I32(originOne ? 1 : 0);
            if (originOne) s.I32(77);
            // After the name come the type 1 and the edges 1, 2, 3, 4, so Right reads as 3. If the
            // optional associated id were not accounted for, all of these would shift by four
            // bytes.
            s.Unicode(u"n").I32(1).I32(1).I32(2).I32(3).I32(4);
            s.Unicode(u"").Unicode(u"").Unicode(u"").Unicode(u"").U8(0).Unicode(u"").I32(0).I32(0);
            if (i + 1 < stored) s.U32(0);  // the last slice's colour may be missing
        }
        return s.b;
    };
    auto read = [](const Bytes& data) { return PsdDocumentSlices::Read(Builder().Block(1050, data).b); };

    // Both slices have origin 1 and the second ends without its colour. It must still read in
    // full.
    const auto two = read(flat(2, 2, true));
    ASSERT_TRUE(two.Slices);
    ASSERT_EQ(two.Slices->Slices.size(), 2u);
    EXPECT_EQ(two.Slices->Slices[1].AssociatedId, 77);
    EXPECT_EQ(two.Slices->Slices[1].Right, 3);
    EXPECT_EQ(two.Slices->GroupName, "Group");
    EXPECT_FALSE(read(flat(3, 2, false)).Slices) << "a missing slice loses them all";
    // An absent block is told apart from one that does not decode. Two bytes are too few for a
    // version, which gives -1, an unknown version 9 is reported as found, and in version 7 a
    // descriptor version of 15 instead of 16 yields no slices.
    EXPECT_FALSE(PsdDocumentSlices::Read(Bytes{}).Present);
    EXPECT_EQ(read(Bytes{0, 6}).Version, -1);
    EXPECT_EQ(read(Builder().I32(9).b).Version, 9);
    EXPECT_FALSE(read(Builder().I32(7).U32(15).b).Slices);

    Builder d;
    // Version 7 is the descriptor layout: the number 16, then a descriptor with three entries, the
    // base name, the group bounds and the list of slices.
    d.I32(7).U32(16).Unicode(u"").Key("null").U32(3);
    d.Key("baseName").Tag("TEXT").Unicode(u"Web");
    d.Key("bounds").Tag("Objc").Unicode(u"").Key("Rct1").U32(4);
    // Left is stored as a double on purpose. Only that edge is dropped, and the others still read,
    // as the bottom edge of 40 shows.
    d.Key("Left").Tag("doub").Double(1).Key("Top ").Tag("long").I32(2);
    d.Key("Rght").Tag("long").I32(30).Key("Btom").Tag("long").I32(40);
    d.Key("slices").Tag("VlLs").U32(1).Tag("Objc").Unicode(u"").Key("slice").U32(3);
    // This slice has neither a name nor bounds, so the test also shows that such entries may be
    // absent. The two enums are turned into the numbers the flat layout uses, here 1 and 1.
    d.Key("sliceID").Tag("long").I32(5);
    d.Key("origin").Tag("enum").Key("ESliceOrigin").Key("userGenerated");
    d.Key("Type").Tag("enum").Key("ESliceType").Key("Img ");
    const auto descriptor = read(d.b);
    ASSERT_TRUE(descriptor.Slices);
    EXPECT_EQ(descriptor.Slices->GroupName, "Web");
    EXPECT_FALSE(descriptor.Slices->GroupLeft) << "a double is not an integer";
    EXPECT_EQ(descriptor.Slices->GroupBottom, 40);
    ASSERT_EQ(descriptor.Slices->Slices.size(), 1u);
    EXPECT_EQ(descriptor.Slices->Slices[0].SliceId, 5);
    EXPECT_EQ(descriptor.Slices->Slices[0].Origin, 1);
    EXPECT_EQ(descriptor.Slices->Slices[0].SliceType, 1);
}

// A crop or a turn of the canvas moves the document's slices; the save writes
// their rectangles where they are now. A flat block keeps every other byte
// (the colours and fields the model does not hold); a block whose slices no
// longer pair with the model's, or one of the descriptor layout, is written
// again from the model, in the place of the one the file had.
TEST(PsdImageResourcesTest, SliceRectanglesAreWrittenWhereTheDocumentHasThem) {
    using Edges = std::array<int32_t, 4>;  // left, top, right, bottom
    // Takes every rectangle as left, top, right, bottom and puts the group's edges into their
    // stored order, so the tests can write all rectangles alike.
    const auto flat = [](Edges group, Edges first, Edges second) {
        Builder s;
        s.I32(6).I32(group[1]).I32(group[0]).I32(group[3]).I32(group[2]).Unicode(u"Web").I32(2);
        const auto slice = [&](int32_t id, bool layer, Edges e, uint32_t colour) {
            s.I32(id).I32(0).I32(layer ? 1 : 0);
            // The associated id makes the first slice four bytes longer than the second, so the
            // writer has to find each rectangle by walking the fields and not by a fixed stride.
            if (layer) s.I32(77);
            s.Unicode(u"n").I32(1).I32(e[0]).I32(e[1]).I32(e[2]).I32(e[3]);
            // The two colours differ, and so a patch that mixed up the slices or wrote past a
            // rectangle would show in the byte comparison.
            s.Unicode(u"u").Unicode(u"").Unicode(u"").Unicode(u"").U8(0).Unicode(u"").I32(0).I32(0).U32(colour);
        };
        slice(1, true, first, 0xFF102030);
        slice(2, false, second, 0x80405060);
        return s.b;
    };
    const auto section = [](const Bytes& slices) {
        // The slices stand between two unrelated blocks, which lets the tests see that the
        // neighbours and the order stay the same.
        return Builder().Block(1005, Bytes(16, 1)).Block(1050, slices).Block(1032, Bytes(16, 2)).b;
    };
    const Bytes stored = section(flat({0, 0, 10, 8}, {1, 2, 4, 6}, {5, 0, 10, 3}));
    const DocumentSlices read = *PsdDocumentSlices::Read(stored).Slices;

    // Cropped by (2, 1) to 6 x 5.
    DocumentSlices moved = read;
    moved.GroupRight = 6;
    moved.GroupBottom = 5;
    // The edges are plain input and are written as they are. Left 1 - 2 = -1 is kept outside the
    // canvas here, while the second slice is given already cut to it: its top 0 - 1 becomes 0 and
    // its right 10 - 2 = 8 becomes 6.
    moved.Slices[0].Left = -1;
    moved.Slices[0].Top = 1;
    moved.Slices[0].Right = 2;
    moved.Slices[0].Bottom = 5;
    moved.Slices[1].Left = 3;
    moved.Slices[1].Top = 0;
    moved.Slices[1].Right = 6;
    moved.Slices[1].Bottom = 2;
    EXPECT_EQ(PsdDocumentSlices::WithBounds(stored, moved), section(flat({0, 0, 6, 5}, {-1, 1, 2, 5}, {3, 0, 6, 2})));
    // With nothing moved, the section must come back with the same bytes.
    EXPECT_EQ(PsdDocumentSlices::WithBounds(stored, read), stored);

    // One slice cut away: the block is the model's, between the same blocks.
    const auto idsOf = [](const Bytes& resources) {
        std::vector<uint16_t> ids;
        for (const ResourceBlock& b : PsdExtraChannels::Blocks(resources)) ids.push_back(b.Id);
        return ids;
    };
    DocumentSlices cut = moved;
    // The file has two slices and the model one, so they cannot be paired and the block is built
    // anew. The bytes may then differ from the file's, and the test compares what they read back
    // as.
    cut.Slices.pop_back();
    const Bytes written = PsdDocumentSlices::WithBounds(stored, cut);
    EXPECT_EQ(idsOf(written), (std::vector<uint16_t>{1005, 1050, 1032}));
    EXPECT_EQ(PsdDocumentSlices::Read(written).Slices, cut);

    // The descriptor layout is written again in the flat one.
    Builder d;
    // Only the bounds and the slices are given, with all edges as integers, so the whole geometry
    // is in the model before it is changed.
    d.I32(7).U32(16).Unicode(u"").Key("null").U32(2);
    d.Key("bounds").Tag("Objc").Unicode(u"").Key("Rct1").U32(4);
    d.Key("Left").Tag("long").I32(0).Key("Top ").Tag("long").I32(0);
    d.Key("Rght").Tag("long").I32(10).Key("Btom").Tag("long").I32(8);
    d.Key("slices").Tag("VlLs").U32(1).Tag("Objc").Unicode(u"").Key("slice").U32(2);
    d.Key("sliceID").Tag("long").I32(5);
    d.Key("bounds").Tag("Objc").Unicode(u"").Key("Rct1").U32(4);
    d.Key("Left").Tag("long").I32(1).Key("Top ").Tag("long").I32(2);
    d.Key("Rght").Tag("long").I32(4).Key("Btom").Tag("long").I32(6);
    const Bytes described = section(d.b);
    DocumentSlices turned = *PsdDocumentSlices::Read(described).Slices;
    turned.Slices[0].Left = 2;
    turned.Slices[0].Right = 6;
    const Bytes rewritten = PsdDocumentSlices::WithBounds(described, turned);
    EXPECT_EQ(idsOf(rewritten), (std::vector<uint16_t>{1005, 1050, 1032}));
    DocumentSlices flatTurned = turned;
    // The version is the one difference allowed between the model handed in and the one read back:
    // it was 7 for the descriptor and is 6 for the flat layout.
    flatTurned.Version = 6;
    EXPECT_EQ(PsdDocumentSlices::Read(rewritten).Slices, flatTurned);
}

// What the export writes for a document whose file kept no path or slice
// resources reads back as the model it came from: names in Latin-1, knots
// in 24-bit fixed point, smooth knots written as linked, the clipping
// path's flatness as it was read, and the slices in the flat layout.
TEST(PsdImageResourcesTest, WrittenPathsAndSlicesReadBackAsTheyWere) {
    // The handles lie 0.125 before and 0.125 after the anchor in both coordinates. This makes the
    // knot smooth, and the writer has to work that out from the points alone, since a knot has no
    // field for it here.
    const PathKnot smooth{0.5, 0.25, 0.375, 0.125, 0.625, 0.375};  // handles on one line, either side
    const PathKnot corner{0.75, 0.5, 0.75, 0.5, 0.875, -0.0625};   // one handle at the anchor
    DocumentPaths paths;
    // Covers a path with a fill flag and two contours, one closed and one open, a path without
    // contours, and a working path. A missing fill flag must come back as missing and not as
    // false.
    paths.Paths = {
        {"Außen", false, true, {{true, 2, 0, {smooth, corner, corner}}, {false, 1, 1, {corner, smooth}}}},
        {"Leer", false, std::nullopt, {}},
        {"Arbeit", true, std::nullopt, {{false, 0, 0, {smooth}}}},
    };
    paths.ClippingPathName = "Außen";
    // Only a flatness that the stored form can hold survives the round trip exactly.
    paths.ClippingFlatness = 1.4999923706054688;  // as a file stores it
    const Bytes blocks = PsdDocumentPaths::WriteBlocks(paths);
    const auto [back, undecoded] = PsdDocumentPaths::Read(blocks);
    ASSERT_TRUE(back);
    EXPECT_TRUE(undecoded.empty());
    EXPECT_EQ(*back, paths);

    std::vector<uint16_t> ids, firstKnots;
    for (const ResourceBlock& b : PsdExtraChannels::Blocks(blocks)) {
        ids.push_back(b.Id);
        // Block 2000 is the first path. Its records are the opening one, the fill flag, the
        // contour header and then the knots, so the first two selectors sit at 3 * 26 = 78 and 4 *
        // 26 = 104.
        if (b.Id == 2000) firstKnots = {LoadU16BE(b.Data.data() + 3 * 26), LoadU16BE(b.Data.data() + 4 * 26)};
    }
    // Saved paths are numbered upwards from 2000 in model order, followed by the working path and
    // the clipping path.
    EXPECT_EQ(ids, (std::vector<uint16_t>{2000, 2001, 1025, 2999}));
    EXPECT_EQ(firstKnots, (std::vector<uint16_t>{1, 2})) << "closed linked, then closed unlinked";

    // A name Latin-1 cannot hold keeps what it can.
    DocumentPaths foreign;
    // The two characters outside Latin-1 become one question mark each, and the rest of the name
    // stays.
    foreign.Paths = {{"Pfad 日本", false, std::nullopt, {}}};
    const auto [named, none] = PsdDocumentPaths::Read(PsdDocumentPaths::WriteBlocks(foreign));
    ASSERT_TRUE(named);
    EXPECT_EQ(named->Paths[0].Name, "Pfad ??");

    DocumentSlices slices;
    // Any version but 6 would do here: the writer uses the flat layout whatever the model says,
    // and the expected copy below is adjusted for that.
    slices.Version = 8;
    slices.GroupName = "Web-Gruppe";
    slices.GroupLeft = 0, slices.GroupTop = 0, slices.GroupRight = 40, slices.GroupBottom = 30;
    DocumentSlice user;
    // Fills in the optional parts, with origin 1 so that the associated id is written at all and
    // with a character beyond ASCII in the link.
    user.SliceId = 3, user.GroupId = 0, user.Origin = 1, user.AssociatedId = 7, user.Name = "Knopf";
    user.SliceType = 1, user.Left = 2, user.Top = 4, user.Right = 20, user.Bottom = 12;
    user.Url = "https://example.org/ü", user.Target = "_blank", user.Message = "m", user.AltTag = "Alt";
    user.CellIsHtml = true, user.CellText = "<b>Zelle</b>", user.HorizontalAlign = 1, user.VerticalAlign = 2;
    DocumentSlice automatic;
    // The rest keeps its default values, which have to come back as defaults and not as something
    // picked up from the slice before.
    automatic.SliceId = 4, automatic.Right = 40, automatic.Bottom = 30;
    slices.Slices = {user, automatic};
    const PsdDocumentSlices::Result read = PsdDocumentSlices::Read(PsdDocumentSlices::WriteBlock(slices));
    ASSERT_TRUE(read.Slices);
    EXPECT_EQ(read.Version, 6) << "written in the flat layout";
    DocumentSlices expected = slices;
    expected.Version = 6;
    EXPECT_EQ(*read.Slices, expected);
}

TEST(PsdImageResourcesTest, ResolutionGuidesAndTheWalkFollowTheirLayouts) {
    Builder section;
    // A whole record has 16 bytes. A short block does not end the search, so the next one with the
    // same id is used.
    section.Block(1005, Bytes(12, 0));  // too short: passed over
    // Resolutions have 16 fraction bits: 0x012C is 300 and 0x8000 a half, giving 300.5, and 0x0048
    // is 72. The two units after each number differ from one another and are swapped for the
    // vertical half, so a mix-up would show.
    section.Block(1005, Builder().I32(0x012C8000).U16(1).U16(2).I32(0x00480000).U16(2).U16(1).b);
    // The third guide's direction is neither vertical nor horizontal: passed over.
    section.Block(1032, Builder().U32(1).U32(576).U32(576).U32(3).I32(336).U8(1).I32(64).U8(7).I32(-96).U8(0).b);
    const auto resolution = PsdResolutionInfo::TryRead(section.b);
    ASSERT_TRUE(resolution);
    EXPECT_EQ(resolution->HorizontalPixelsPerUnit, 300.5);
    EXPECT_EQ(resolution->VerticalPixelsPerUnit, 72);
    EXPECT_EQ(resolution->VerticalUnit, ResolutionUnit::PixelsPerCentimeter);
    // Guide positions are stored in 1/32 of a pixel: 336 / 32 = 10.5 and -96 / 32 = -3, so a guide
    // may lie outside the canvas. Direction 1 is horizontal and 0 vertical.
    const auto guides = PsdDocumentResources::TryReadGuides(section.b);
    ASSERT_TRUE(guides);
    ASSERT_EQ(guides->Guides.size(), 2u);
    EXPECT_EQ(guides->Guides[0].Position, 10.5);
    EXPECT_EQ(guides->Guides[0].Direction, GuideDirection::Horizontal);
    EXPECT_EQ(guides->Guides[1].Position, -3);
    EXPECT_EQ(guides->Guides[1].Direction, GuideDirection::Vertical);
    // A block whose size runs past the end stops the walk: nothing after it is seen.
    Builder cut = section;
    // The added header announces 1000 bytes and none follow, so the three blocks before it are all
    // that is listed.
    cut.Tag("8BIM").U16(1032).U16(0).U32(1000);
    EXPECT_EQ(PsdExtraChannels::Blocks(cut.b).size(), 3u);
    Builder before;
    // Here the oversized block comes first. The good section behind it is far shorter than 1000
    // bytes, so the walk stops at once and the resolution is not found.
    before.Tag("8BIM").U16(1000).U16(0).U32(1000).Raw(section.b);
    EXPECT_FALSE(PsdResolutionInfo::TryRead(before.b));
}

// Effects that follow the global light take the document's angle (and a
// bevel its altitude); the others keep their own, and the document keeps the
// angle so that changing it later moves the followers.
TEST(PsdImageResourcesTest, EffectsThatFollowTheGlobalLightTakeTheDocumentsAngle) {
    // All effects start at angle 120 and altitude 30, values that differ from the stored light, so
    // it is plain which of them were overwritten.
    auto effect = [](const char* kind, bool global) {
        auto e = std::make_shared<LayerEffect>();
        e->SetKind(kind);
        e->SetAngle(120);
        e->SetAltitude(30);
        e->SetUseGlobalLight(global);
        return e;
    };
    const struct {
        std::vector<uint8_t> Section;
        float Angle, Altitude;
    } cases[] = {
        {Builder().Block(1037, Builder().I32(-170).b).Block(1049, Builder().I32(40).b).b, -170, 40},
        {Builder().Block(1037, Bytes(2, 0)).b, 120, 30},  // too short to hold an angle
    };
    for (const auto& c : cases) {
        PsdImportResult result;
        // The effects sit on the second layer, yet the document's angle is looked for on the
        // first, which shows that it is recorded there whichever layer holds the followers.
        result.Layers = {std::make_shared<Layer>(), std::make_shared<Layer>()};
        result.Layers[1]->Effects = {effect("BevelEmboss", true), effect("DropShadow", true),
                                     effect("InnerShadow", false)};
        // In the first case -170 and 40 replace the bevel's values, while the shadow takes -170
        // alone. In the second there is no readable angle, so the effects stay at 120, and 120 is
        // also what the document records.
        PsdDocumentResources::ApplyGlobalLight(result, c.Section);
        const auto& effects = result.Layers[1]->Effects;
        EXPECT_EQ(effects[0]->Angle(), c.Angle);
        EXPECT_EQ(effects[0]->Altitude(), c.Altitude);
        EXPECT_EQ(effects[1]->Angle(), c.Angle);
        EXPECT_EQ(effects[1]->Altitude(), 30) << "only a bevel has an altitude to follow";
        EXPECT_EQ(effects[2]->Angle(), 120);
        EXPECT_TRUE(result.Layers[0]->HasGlobalLightAngle);
        EXPECT_EQ(result.Layers[0]->GlobalLightAngle, c.Angle);
    }
    // With no follower the document's light is left unset.
    PsdImportResult alone;
    alone.Layers = {std::make_shared<Layer>()};
    alone.Layers[0]->Effects = {effect("DropShadow", false)};
    // The section does hold an angle of 45, but the one effect has its own light, so neither the
    // layer nor the effect takes it.
    PsdDocumentResources::ApplyGlobalLight(alone, Builder().Block(1037, Builder().I32(45).b).b);
    EXPECT_FALSE(alone.Layers[0]->HasGlobalLightAngle);
    EXPECT_EQ(alone.Layers[0]->Effects[0]->Angle(), 120);
}

TEST(PsdImageResourcesTest, ExtraChannelNamesPreferUnicodeAndFallBack) {
    Builder unicode, pascal, kinds;
    // The length 6 keeps the NUL as a stored unit. The second name is stored but empty, which is
    // the case that needs the Pascal list.
    unicode.Unicode(std::u16string(u"Alpha\0", 6)).Unicode(u"");
    pascal.U8(3).Raw({'o', 'n', 'e'}).U8(3).Raw({'t', 'w', 'o'});
    // After the leading number each channel has 13 bytes, of which the last is the kind: 2 is a
    // spot channel and 9 is not known.
    kinds.U32(1).Raw(Bytes(12, 0)).U8(2).Raw(Bytes(12, 0)).U8(9);
    const Bytes section = Builder().Block(1045, unicode.b).Block(1006, pascal.b).Block(1077, kinds.b).b;
    // Three channels are asked for while the lists describe two. The third must still get an
    // entry, with an empty name and the alpha kind.
    const auto info = PsdExtraChannels::BuildChannelInfo(section, 3);
    ASSERT_EQ(info.size(), 3u);
    EXPECT_EQ(info[0].Name, "Alpha") << "trailing NULs are removed";
    EXPECT_EQ(info[1].Name, "two") << "an empty Unicode name falls back to the Pascal one";
    EXPECT_EQ(info[2].Name, "");
    EXPECT_EQ(info[0].Kind, ExtraChannelKind::Spot);
    EXPECT_EQ(info[1].Kind, ExtraChannelKind::Unrecognized);
    EXPECT_EQ(info[2].Kind, ExtraChannelKind::Alpha);
    EXPECT_EQ(PsdExtraChannels::ColorChannelCount(ColorMode::Multichannel), 3);
}

// Writes one line for each resource that is present, fields split by bars. The lines are compared
// as plain text, so their order, separators and number format have to agree with what
// psd_resources.py prints; a change here needs the same change there.
std::vector<std::string> OurResources(const PsdImportResult& r) {
    // Shortest round-trip digits, as Python prints a float.
    auto number = [](double v) {
        char text[64];
        const auto end = std::to_chars(text, text + sizeof text, v).ptr;
        // to_chars adds no terminator, so the text is cut at the end pointer it returns. The 64
        // characters are ample for the shortest form of a double.
        return std::string(text, end);
    };
    std::vector<std::string> out;
    // One stream serves several lines, which is why it is emptied before the guides and the slices
    // are written.
    std::ostringstream line;
    if (r.Resolution) {
        const auto& x = *r.Resolution;
        line << "resolution|" << number(x.HorizontalPixelsPerUnit) << '|' << int(x.HorizontalUnit) << '|'
             << int(x.WidthUnit) << '|' << number(x.VerticalPixelsPerUnit) << '|' << int(x.VerticalUnit) << '|'
             << int(x.HeightUnit);
        out.push_back(line.str());
    }
    if (r.Guides) {
        line.str("");
        line << "guides|" << r.Guides->Version << '|' << r.Guides->HorizontalGridCycle << '|'
             << r.Guides->VerticalGridCycle << '|';
        for (size_t i = 0; i < r.Guides->Guides.size(); ++i)
            line << (i ? "," : "") << number(r.Guides->Guides[i].Position) << ':' << int(r.Guides->Guides[i].Direction);
        out.push_back(line.str());
    }
    if (r.Slices) {
        line.str("");
        std::string group;
        // A NUL in the group name is spelled as a backslash and a zero, so it stays visible in the
        // line.
        for (char c : r.Slices->GroupName) group += c == '\0' ? std::string("\\0") : std::string(1, c);
        line << "slices|" << r.Slices->Version << '|' << group << '|' << r.Slices->Slices.size() << '|';
        for (size_t i = 0; i < r.Slices->Slices.size(); ++i) {
            const auto& s = r.Slices->Slices[i];
            line << (i ? "," : "") << s.SliceId << ':' << s.SliceType << ':' << s.Left << ',' << s.Top << ',' << s.Right
                 << ',' << s.Bottom;
        }
        out.push_back(line.str());
    }
    if (r.LayerComps) out.push_back("comps|" + std::to_string(r.LayerComps->CompCount));
    // Files whose channels have no names at all give no line.
    if (std::any_of(r.ExtraChannels.begin(), r.ExtraChannels.end(), [](const auto& c) { return !c.Name.empty(); })) {
        std::string names;
        for (const auto& c : r.ExtraChannels) names += (names.empty() ? "" : ",") + c.Name;
        out.push_back("channels|" + names);
    }
    return out;
}

std::optional<std::vector<std::string>> TheirResources(const fs::path& file) {
    return PsdToolsScript("psd_resources.py", file);
}

TEST(PsdImageResourcesTest, EveryFixtureReadsItsResourcesAsPsdToolsDoes) {
    const std::vector<fs::path> files = test::PsdFixtures();
    if (files.empty()) GTEST_SKIP() << "the shared PSD fixtures are not present";
    // Tries the import first, so a machine without the module skips the test instead of failing
    // for every file.
    if (std::system("/usr/bin/python3 -c 'import psd_tools' >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "psd_tools is not installed";
    int compared = 0;
    std::string differences;
    for (const fs::path& path : files) {
        PsdImportResult ours;
        try {
            ours = ExchangeFormats::Psd()->ImportPsdDocument(path);
        } catch (const std::exception&) {
            continue;  // the importer's own tests cover what does not open
        }
        // Extra channels come with their planes, at the canvas size and depth.
        if (!ours.ExtraChannels.empty() && !ours.Layers.empty()) {
            EXPECT_EQ(std::find(ours.ImportNotes.begin(), ours.ImportNotes.end(), "psd.channel.data-lost:"),
                      ours.ImportNotes.end())
                << path.filename();
            // Data of the whole document travels with the first layer, so the channel planes are
            // looked for there and must match the list of channels in number.
            const auto& payload = ours.Layers.front()->PsdRoundTrip;
            ASSERT_TRUE(payload) << path.filename();
            ASSERT_EQ(payload->ExtraChannels.size(), ours.ExtraChannels.size()) << path.filename();
            // A plane is uncompressed: a canvas of 10 x 10 with two bytes per sample has 200
            // bytes. The width is widened first so that the product is not computed in 32 bits.
            for (const auto& plane : payload->ExtraChannels)
                EXPECT_EQ(plane.Data.size(), size_t(ours.CanvasWidth) * ours.CanvasHeight * plane.BytesPerSample)
                    << path.filename();
        }
        const auto theirs = TheirResources(path);
        // A file the script gives no result for is left out and not counted as a difference.
        if (!theirs) continue;
        ++compared;
        const auto mine = OurResources(ours);
        if (mine == *theirs) continue;
        // Differences are collected over all files and reported once at the end, so one run shows
        // every file that disagrees.
        differences += path.filename().string() + ":\n  ours:\n";
        for (const auto& l : mine) differences += "    " + l + "\n";
        differences += "  psd_tools:\n";
        for (const auto& l : *theirs) differences += "    " + l + "\n";
    }
    // Files that fail to import or that the script cannot read are passed over silently. This
    // bound keeps the test from passing when hardly anything was compared.
    EXPECT_GT(compared, 50);
    EXPECT_TRUE(differences.empty()) << differences;

    // A CMYK file with its own profile converts through it and says nothing of
    // an approximate conversion; one without a profile does.
    for (const auto& [name, profiled] : {std::pair{"cmyk-alpha-spot.psd", true}, {"cmyk-spot.psd", false}}) {
        const auto file =
            std::find_if(files.begin(), files.end(), [&](const fs::path& p) { return p.filename() == name; });
        if (file == files.end()) continue;
        const PsdImportResult cmyk = ExchangeFormats::Psd()->ImportPsdDocument(*file);
        const bool approximate = std::find(cmyk.ImportNotes.begin(), cmyk.ImportNotes.end(),
                                           "psd.color.assumed-rgb:Cmyk") != cmyk.ImportNotes.end();
        EXPECT_EQ(approximate, !profiled) << name;
        // The transform must exist exactly when the file has a profile. A document without a
        // payload is given an empty section, so the call is made either way.
        EXPECT_EQ(PsdEmbeddedProfile::TryCreateCmykTransform(cmyk.Layers.front()->PsdRoundTrip
                                                                 ? *cmyk.Layers.front()->PsdRoundTrip->ImageResources
                                                                 : std::vector<uint8_t>{}) != nullptr,
                  profiled)
            << name;
    }

    // Comps beside a last-applied entry are not a record we keep: the import says so.
    const auto comps =
        std::find_if(files.begin(), files.end(), [](const fs::path& p) { return p.filename() == "layer_comps.psd"; });
    // Unlike the CMYK files above, which are optional, this one must be there, and the check has
    // to come before the iterator is used.
    ASSERT_NE(comps, files.end());
    const PsdImportResult result = ExchangeFormats::Psd()->ImportPsdDocument(*comps);
    // The comps are dropped from the model as a whole, and the note is how a user learns of it.
    // The raw section is kept with the first layer all the same.
    EXPECT_FALSE(result.LayerComps);
    EXPECT_NE(std::find(result.ImportNotes.begin(), result.ImportNotes.end(), "psd.layercomps.unsupported:"),
              result.ImportNotes.end());
    ASSERT_FALSE(result.Layers.empty());
    ASSERT_TRUE(result.Layers.front()->PsdRoundTrip);
    EXPECT_TRUE(result.Layers.front()->PsdRoundTrip->ImageResources) << "the section rides along for the export";
}

}  // namespace
}  // namespace zamo::psd
