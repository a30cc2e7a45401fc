/*
 * Tests how placed layers (smart objects) and their linked files are read, drawn, grouped, moved
 * and written back. Byte builders produce placed blocks, link records and whole small PSD files,
 * which go through the importer, and in some tests through the exporter and a second import. Tests
 * that touch the disk put their files in the temporary folder under names holding the process id,
 * so that parallel runs don't collide. The tests near the end compare with psd_tools and real
 * fixtures, and are skipped when either is absent.
 */
#include "io/psd/PsdPlacedGraphics.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/ByteOrder.h"
#include "core/Files.h"
#include "core/Guid.h"
#include "document/PsdContentSignature.h"
#include "io/DocumentMemory.h"
#include "io/ExchangeFormats.h"
#include "io/ImageCodecs.h"
#include "io/psd/EffectDescriptorBytes.h"
#include "io/psd/PsdExporter.h"
#include "io/psd/PsdFixtures.h"
#include "io/psd/PsdImportResult.h"
#include "io/psd/PsdImporter.h"
#include "io/psd/PsdOracle.h"

namespace zamo::psd {
namespace {

namespace fs = std::filesystem;
using test::Desc;
using Bytes = std::vector<uint8_t>;

TEST(PsdPlacedGraphicsTest, SourcesAreSniffedByTheirFirstBytes) {
    struct Case {
        Bytes Data;
        PlacedGraphicSourceKind Kind;
    };
    // The two bytes after "8BPS" are a big-endian version: 1 is Psd, 2 is Psb, and 1, 1 makes 257,
    // which is neither. Six bytes are too few for a PSD even though the version is complete, and
    // each of the other short cases is one byte less than its signature.
    const std::vector<Case> cases = {
        {{}, PlacedGraphicSourceKind::Unknown},
        {{'8', 'B', 'P', 'S', 0, 1, 0}, PlacedGraphicSourceKind::Psd},
        {{'8', 'B', 'P', 'S', 0, 2, 0}, PlacedGraphicSourceKind::Psb},
        {{'8', 'B', 'P', 'S', 1, 1, 0}, PlacedGraphicSourceKind::Unknown},
        {{'8', 'B', 'P', 'S', 0, 1}, PlacedGraphicSourceKind::Unknown},
        {{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0}, PlacedGraphicSourceKind::Png},
        {{0xFF, 0xD8, 0xFF}, PlacedGraphicSourceKind::Jpeg},
        {{0xFF, 0xD8}, PlacedGraphicSourceKind::Unknown},
        {{'%', 'P', 'D', 'F'}, PlacedGraphicSourceKind::Pdf},
        {{'%', 'P', 'D'}, PlacedGraphicSourceKind::Unknown},
        {{'%', '!', 'P', 'S', '-'}, PlacedGraphicSourceKind::PostScript},
    };
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(PsdPlacedGraphic::Classify(cases[i].Data), cases[i].Kind) << "case " << i;
    // Being recognised is not the same as being decodable: a PDF has a kind of its own but yields
    // no image.
    EXPECT_FALSE(PsdPlacedGraphic::TryDecodeImage(Bytes{'%', 'P', 'D', 'F', 0}, PlacedGraphicSourceKind::Pdf));
}

// ---- Placed-layer blocks ----

Desc Numbers(const std::vector<double>& values) {
    std::vector<Desc> items;
    for (double v : values) items.push_back(test::Doub(v));
    return test::List(items);
}

// `points` sets the number of x values and the declared size of the object array, `verticals` the
// number of y values, so a caller can make the axes disagree. The vertical order is fixed at 4.
Desc MeshWarp(std::string_view style, int uOrder, size_t points, size_t verticals) {
    Desc xs, ys;
    xs.Raw("UnFl").Raw("#Pxl").U32(static_cast<uint32_t>(points));
    for (size_t i = 0; i < points; ++i) xs.F64(double(i));
    ys.Raw("UnFl").Raw("#Pxl").U32(static_cast<uint32_t>(verticals));
    for (size_t i = 0; i < verticals; ++i) ys.F64(double(i) * 2);
    Desc mesh;
    mesh.Raw("ObAr")
        .U32(static_cast<uint32_t>(points))
        .Append(test::Body({{"Hrzn", xs}, {"Vrtc", ys}}, "rationalPoint"));
    return test::Obj({{"warpStyle", test::Enum("warpStyle", style)},
                      {"warpValue", test::Doub(10)},
                      {"uOrder", test::Long(static_cast<uint32_t>(uOrder))},
                      {"vOrder", test::Long(4)},
                      {"customEnvelopeWarp", test::Obj({{"meshPoints", mesh}}, "customEnvelopeWarp")}},
                     "warp");
}

// The signature is followed by the block version 4 and the descriptor version 16, then the items
// as given. Nothing is checked, so the same builder serves for incomplete and contradictory
// blocks.
Bytes SoLd(const std::vector<test::Item>& items) {
    return Desc{}.Raw("soLD").U32(4).U32(16).Append(test::Body(items)).Bytes;
}

TEST(PsdPlacedGraphicsTest, SmartObjectBlocks) {
    // Eight numbers are four corners as x, y pairs, clockwise from the top left. The bottom right
    // corner is thus values 4 and 5, here 110 and 70.
    const std::vector<double> quad = {10, 20, 110, 20, 110, 70, 10, 70};
    struct Case {
        const char* What;
        Bytes Block;
        bool Reads;
        int32_t Style;  // 0: no warp
        size_t MeshPoints;
        int32_t Columns;
    };
    // A bad transform makes the whole block unreadable, while a bad mesh costs only the mesh. With
    // 16 points and order 4 the last point is in column 3. Order 5 does not divide 16, and the
    // points must still be laid out in 4 columns. With 16 x values but 15 y values the warp keeps
    // its style and has no points.
    const std::vector<Case> cases = {
        {"plain", SoLd({{"Idnt", test::Text(u"abc\0")}, {"Trnf", Numbers(quad)}}), true, 0, 0, 0},
        {"seven corners", SoLd({{"Trnf", Numbers({1, 2, 3, 4, 5, 6, 7})}}), false, 0, 0, 0},
        {"a NaN corner", SoLd({{"Trnf", Numbers({1, 2, 3, 4, 5, 6, 7, std::nan("")})}}), false, 0, 0, 0},
        {"custom mesh", SoLd({{"Trnf", Numbers(quad)}, {"warp", MeshWarp("warpCustom", 4, 16, 16)}}), true, 1, 16, 4},
        {"mesh order not dividing", SoLd({{"Trnf", Numbers(quad)}, {"warp", MeshWarp("warpArc", 5, 16, 16)}}), true, 2,
         16, 16},
        {"mesh of unequal axes", SoLd({{"Trnf", Numbers(quad)}, {"warp", MeshWarp("warpCustom", 4, 16, 15)}}), true, 1,
         0, 0},
        {"no warp", SoLd({{"Trnf", Numbers(quad)}, {"warp", MeshWarp("warpNone", 4, 16, 16)}}), true, 0, 0, 0},
        {"wrong signature", Desc{}.Raw("soLX").U32(4).U32(16).Bytes, false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // The parser must accept or refuse each block as the table says before anything is read
        // from it. The accepted cases share one quad, so the corner checks below hold for all of
        // them.
        const auto info = PsdPlacedGraphic::TryParsePlacedBlock("SoLd", c.Block);
        ASSERT_EQ(info.has_value(), c.Reads) << c.What;
        if (!info) continue;
        EXPECT_EQ(info->ToPlacement().Quad.BottomRight.X, 110) << c.What;
        EXPECT_EQ(info->ToPlacement().Quad.BottomRight.Y, 70) << c.What;
        ASSERT_EQ(info->Warp.has_value(), c.Style != 0) << c.What;
        if (!info->Warp) continue;
        EXPECT_EQ(info->Warp->Style, c.Style) << c.What;
        ASSERT_EQ(info->Warp->MeshPoints.size(), c.MeshPoints) << c.What;
        if (c.MeshPoints) {
            EXPECT_EQ(info->Warp->MeshPoints.back().Column, c.Columns - 1) << c.What;
        }
    }
    EXPECT_EQ(PsdPlacedGraphic::TryParsePlacedBlock("SoLd", cases[0].Block)->Id, "abc");

    // The older block: the id, the eight doubles, and a warp read on its own guard.
    Desc plcl;
    // The block stops right after the eighth double. It must still read, just without a warp. Of
    // the four numbers after the id, the third is the one that comes back as TransformFlags.
    plcl.Raw("plcL").U32(3).U8(3).Raw("xyz").U32(1).U32(1).U32(16).U32(2);
    for (double v : quad) plcl.F64(v);
    const auto older = PsdPlacedGraphic::TryParsePlacedBlock("PlLd", plcl.Bytes);
    ASSERT_TRUE(older);
    EXPECT_EQ(older->Id, "xyz");
    EXPECT_EQ(older->TransformFlags, 16u);
    EXPECT_FALSE(older->Warp);
    Bytes cut = plcl.Bytes;
    // Four bytes fewer cut the last double in half, and the block is refused instead of being read
    // with seven and a half values.
    cut.resize(cut.size() - 4);
    EXPECT_FALSE(PsdPlacedGraphic::TryParsePlacedBlock("PlLd", cut));
}

// ---- Linked-file records and nested sources ----

// One linked-file record, with its 8-byte length and padding.
Desc LinkRecord(std::string_view type, std::string_view id, std::u16string_view name, const Bytes& data,
                uint32_t version = 7) {
    // The fields after the data depend on the record: an alias has eight more bytes, and versions
    // 5, 6 and 7 each add one field. They must be appended in this order, since the reader has no
    // names or tags to find them by.
    Desc r;
    r.Raw(type).U32(version).U8(static_cast<uint8_t>(id.size())).Raw(id).Name(name).Raw("png ").Raw("8BIM");
    r.U64(data.size()).U8(0);
    r.Bytes.insert(r.Bytes.end(), data.begin(), data.end());
    if (type == "liFA") r.U64(0);
    if (version >= 5) r.U32(0);  // no child document id
    if (version >= 6) r.F64(0);  // the modification time
    if (version >= 7) r.U8(0);   // unlocked
    Desc framed;
    // The length counts the record alone, without its own eight bytes or the padding. A record of
    // 61 bytes is stored with length 61, takes 8 + 61 = 69 bytes and is padded to 72, so a reader
    // has to round up to find the next one.
    framed.U64(r.Bytes.size()).Append(r);
    while (framed.Bytes.size() % 4) framed.U8(0);
    return framed;
}

// A PSD of one canvas-sized layer whose global region carries an "lnk2"
// block with the records, and a "SoLd" on the layer naming `placedId`;
// the layer stores pixels unless `empty` (its channels then hold nothing).
Bytes PsdWithSources(const std::vector<Desc>& records, std::string_view placedId, bool empty = false) {
    // The quad covers the whole 4 x 4 canvas, so a source drawn into it must fill every pixel of
    // the layer.
    constexpr uint32_t W = 4, H = 4;
    const Bytes placed = SoLd({{"Idnt", test::Text(std::u16string(placedId.begin(), placedId.end()))},
                               {"Trnf", Numbers({0, 0, double(W), 0, double(W), double(H), 0, double(H)})}});
    Desc extra;
    // Two empty lengths, for the mask and the blending ranges, come before the layer's name. The
    // name's length byte and three letters make four bytes, so it needs no padding. A name of
    // another length would.
    extra.U32(0).U32(0).U8(3).Raw("Obj");
    extra.Raw("8BIMSoLd").U32(static_cast<uint32_t>(placed.size())).Append(Desc{placed});
    while (extra.Bytes.size() % 2) extra.U8(0);
    // A stored channel is a two-byte compression code and 16 raw samples, 18 bytes. An empty one
    // has length 0 and lacks even the code, so the loop that writes the channel data has to be
    // skipped as well.
    const uint32_t channelBytes = empty ? 0 : 2 + W * H;
    Desc info;
    info.U16(1).U32(0).U32(0).U32(H).U32(W).U16(3);
    for (uint16_t id : {0, 1, 2}) info.U16(id).U32(channelBytes);
    info.Raw("8BIMnorm").U8(255).U8(0).U8(0).U8(0).U32(static_cast<uint32_t>(extra.Bytes.size())).Append(extra);
    if (!empty)
        for (int c = 0; c < 3; ++c) {
            info.U16(0);
            for (uint32_t i = 0; i < W * H; ++i) info.U8(200);
        }
    while (info.Bytes.size() % 2) info.U8(0);
    Desc body;
    for (const Desc& r : records) body.Append(r);
    Desc section;
    // The zero after the layer info is the length of an empty global mask section. It has to be
    // there, because the tagged blocks such as "lnk2" are looked for after it.
    section.U32(static_cast<uint32_t>(info.Bytes.size())).Append(info).U32(0);
    section.Raw("8BIMlnk2").U32(static_cast<uint32_t>(body.Bytes.size())).Append(body);
    Desc file;
    // The header gives 3 channels of 8 bits in RGB mode, and the two zeros at its end are empty
    // colour mode data and image resources.
    file.Raw("8BPS").U16(1).U32(0).U16(0).U16(3).U32(H).U32(W).U16(8).U16(3).U32(0).U32(0);
    file.U32(static_cast<uint32_t>(section.Bytes.size())).Append(section);
    // The merged picture is stored raw, 3 * 4 * 4 = 48 samples of 9. The layer's own samples are
    // 200, so a test can tell the two apart.
    file.U16(0);
    for (uint32_t i = 0; i < 3 * W * H; ++i) file.U8(9);
    return file.Bytes;
}

Bytes RedPng() {
    const Bytes rgba = {255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255};
    return ImageCodecs::EncodePng(rgba, 2, 2);
}

TEST(PsdPlacedGraphicsTest, LinkRecordsAndTheirSources) {
    // Records of several lengths each padded to four bytes; an unknown
    // record type is passed over.
    const Bytes png = RedPng();
    const std::vector<Desc> records = {
        LinkRecord("liFD", "a", u"red.png", png), LinkRecord("liFX", "b", u"odd", Bytes(3, 1)),
        LinkRecord("liFD", "c", u"blob.bin\0", Bytes(13, 7)), LinkRecord("liFA", "d", u"alias", {})};
    // With `empty` set the layer has no pixels of its own, so whatever it shows afterwards must
    // come from source "a".
    const PsdImportResult result = PsdImporter::ImportPsdDocumentFromBytes(PsdWithSources(records, "a", true));
    // Four records go in and three sources come out, in file order: "liFX" is the unknown type.
    // The alias is the third source although it was the fourth record.
    ASSERT_EQ(result.SmartObjectSources.size(), 3u);
    const auto& [red, blob, alias] =
        std::tie(result.SmartObjectSources[0], result.SmartObjectSources[1], result.SmartObjectSources[2]);
    EXPECT_EQ(red.Kind, PlacedGraphicSourceKind::Png);
    ASSERT_TRUE(red.Image);
    EXPECT_EQ(red.Image->Width, 2);
    EXPECT_EQ(blob.Name, "blob.bin");  // one trailing NUL unit dropped
    EXPECT_EQ(blob.Data->size(), 13u);
    EXPECT_EQ(alias.LinkKind, PsdLinkKind::Alias);

    // The layer stored no pixels: its source is drawn into its placement.
    ASSERT_EQ(result.Layers.size(), 1u);
    const Layer& layer = *result.Layers[0];
    ASSERT_TRUE(layer.PlacedGraphicPlacement);
    EXPECT_EQ(layer.PlacedGraphicPlacement->SourceId, "a");
    ASSERT_TRUE(layer.PlacedGraphicSource);
    EXPECT_EQ(layer.PlacedGraphicSource->FileName, "red.png");
    EXPECT_EQ(layer.PlacedGraphicSource->Data, png);
    // 4 x 4 pixels of four bytes. The source is a 2 x 2 picture, so it was scaled up to the
    // placement and not copied at its own size.
    ASSERT_EQ(layer.Pixels.size(), 64u);
    for (size_t i = 0; i < 64; i += 4)
        EXPECT_EQ((std::array{layer.Pixels[i], layer.Pixels[i + 1], layer.Pixels[i + 2], layer.Pixels[i + 3]}),
                  (std::array<uint8_t, 4>{255, 0, 0, 255}))
            << i / 4;

    // An alias is never followed; an undecodable source with no stored
    // pixels is reported raw.
    auto notesOf = [](const Bytes& file) {
        // A layer without notes gives an empty list, so a missing note shows up as a plain
        // difference in the comparison.
        const PsdImportResult r = PsdImporter::ImportPsdDocumentFromBytes(file);
        return r.Layers.at(0)->ImportNotes.value_or(std::vector<std::string>{});
    };
    EXPECT_EQ(notesOf(PsdWithSources(records, "d", true)),
              (std::vector<std::string>{"psd.smartobject.link-missing:Obj (alias alias)"}));
    // The 13 bytes of value 7 match no known signature, so source "c" can't be decoded.
    EXPECT_EQ(notesOf(PsdWithSources(records, "c", true)),
              (std::vector<std::string>{"psd.smartobject.source-raw:Obj"}));
    // Here the layer has stored pixels and its source is a readable PNG, which leads to the
    // rasterized note and neither of the other two.
    EXPECT_EQ(notesOf(PsdWithSources(records, "a", false)),
              (std::vector<std::string>{"psd.smartobject.rasterized:Obj"}));
}

// An external link record (version 7, no data of its own) naming `path`,
// and `relative` as its path relative to the document.
Desc ExternalRecord(std::string_view id, std::u16string_view name, std::u16string_view path,
                    std::u16string_view relative = u"x.png") {
    // The stored data length is 0, and a descriptor with both paths follows in place of the
    // content. The closing three fields are the ones LinkRecord adds for versions 5, 6 and 7. They
    // are written without a condition, because the version here is fixed at 7.
    Desc r;
    r.Raw("liFE").U32(7).U8(static_cast<uint8_t>(id.size())).Raw(id).Name(name).Raw("png ").Raw("8BIM");
    r.U64(0).U8(0);
    r.U32(16).Append(
        test::Body({{"fullPath", test::Text(path)}, {"relPath", test::Text(relative)}}, "ExternalFileLink"));
    r.U32(2026).U8(1).U8(1).U8(0).U8(0).F64(0);  // the date
    r.U64(0);                                    // the file size
    r.U32(0).F64(0).U8(0);
    Desc framed;
    framed.U64(r.Bytes.size()).Append(r);
    while (framed.Bytes.size() % 4) framed.U8(0);
    return framed;
}

TEST(PsdPlacedGraphicsTest, LinkedFilesOfADocumentFromBytesAreNeverOpened) {
    // A readable PNG named by a document without a folder: opening the
    // document must not read it.
    const fs::path png = fs::temp_directory_path() / ("zamo-linked-" + std::to_string(::getpid()) + ".png");
    const Bytes red = RedPng();
    std::ofstream(png, std::ios::binary)
        .write(reinterpret_cast<const char*>(red.data()), static_cast<std::streamsize>(red.size()));
    const std::string local = png.string();
    // The same file is named once as a URI, with the scheme in capitals, and once as a plain path.
    // Both must be reported exactly as stored, in LinkPath and in the note.
    for (const std::string& path : {"FILE://" + local, local}) {
        const std::u16string wide(path.begin(), path.end());
        const PsdImportResult result =
            PsdImporter::ImportPsdDocumentFromBytes(PsdWithSources({ExternalRecord("x", u"red.png", wide)}, "x", true));
        ASSERT_EQ(result.SmartObjectSources.size(), 1u) << path;
        const PsdSmartObjectSource& source = result.SmartObjectSources[0];
        EXPECT_EQ(source.LinkKind, PsdLinkKind::External) << path;
        EXPECT_EQ(source.LinkPath, path);
        // Since the file exists and is a valid PNG, empty data and no image show that it was not
        // read, and not that reading it failed.
        EXPECT_TRUE(source.Data->empty()) << path;
        EXPECT_FALSE(source.Image) << path;
        EXPECT_EQ(result.Layers.at(0)->ImportNotes,
                  (std::vector<std::string>{"psd.smartobject.link-missing:Obj (" + path + ")"}));
    }
    fs::remove(png);
}

void WriteBytes(const fs::path& path, const Bytes& bytes) {
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // file is complete when the caller goes on.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

TEST(PsdPlacedGraphicsTest, ALinkedFileIsReadFromTheDocumentsFolderOrWhenApproved) {
    const fs::path root = fs::temp_directory_path() / ("zamo-links-" + std::to_string(::getpid()));
    const fs::path doc = root / "doc";
    fs::create_directories(doc / "art");
    // A folder with a picture's name: it exists and lies inside the document's folder, but there
    // is no file to read.
    fs::create_directories(doc / "folder.png");
    WriteBytes(doc / "art" / "red.png", RedPng());
    WriteBytes(root / "outside.png", RedPng());
    WriteBytes(doc / "empty.png", {});
    fs::create_symlink(root / "outside.png", doc / "escape.png");
    // The temporary folder may itself be reached through a symbolic link. The expected paths are
    // built from the resolved root, because the importer reports resolved paths.
    const fs::path real = fs::canonical(root);
    const auto wide = [](const fs::path& p) {
        const std::string text = p.string();
        return std::u16string(text.begin(), text.end());
    };
    struct Case {
        const char* Name;
        std::u16string FullPath, RelativePath;
        bool Approve;
        std::string Reads;  // the file read, relative to the root; empty for none
        bool Asked;
    };
    // A path that ends inside the document's folder is read without a question, and one that
    // leaves it is read when the callback agrees. What counts is where the path ends: "escape.png"
    // sits in the folder but points out of it, so the question is asked. The last three cases set
    // Approve and expect no question, which shows that approval plays no part in their failure.
    const Case cases[] = {
        // Another machine's full path, the file beside the document.
        {"relative path", u"/Users/someone/art/red.png", u"art/red.png", false, "doc/art/red.png", false},
        {"relative link", u"art\\red.png", u"", false, "doc/art/red.png", false},
        {"absolute, inside", wide(doc / "art" / "red.png"), u"", false, "doc/art/red.png", false},
        {"file URI, inside", u"file://" + wide(doc / "art" / "red.png"), u"", false, "doc/art/red.png", false},
        {"above the folder, refused", u"", u"../outside.png", false, "", true},
        {"above the folder, approved", u"", u"../outside.png", true, "outside.png", true},
        {"a link out of the folder, refused", u"escape.png", u"", false, "", true},
        {"a folder", u"folder.png", u"", true, "", false},
        {"an empty file", u"empty.png", u"", true, "", false},
        {"not there", u"missing.png", u"", true, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const fs::path file = doc / "linked.psd";
        WriteBytes(file, PsdWithSources({ExternalRecord("x", u"red.png", c.FullPath, c.RelativePath)}, "x", true));
        std::vector<fs::path> asked;
        // The callback notes each path it is asked about, so the test can check both the decision
        // and what the user would have been shown.
        const PsdImportResult result = ExchangeFormats::Psd()->ImportPsdDocument(file, [&](const fs::path& p) {
            asked.push_back(p);
            return c.Approve;
        });
        ASSERT_EQ(result.SmartObjectSources.size(), 1u);
        const Layer& layer = *result.Layers.at(0);
        ASSERT_TRUE(layer.PlacedGraphicSource);
        if (c.Asked) {
            ASSERT_EQ(asked.size(), 1u);
            // The question names the resolved target. For the symbolic link that is "outside.png",
            // not the "escape.png" written in the document.
            EXPECT_EQ(asked[0], real / "outside.png");
        } else {
            EXPECT_TRUE(asked.empty());
        }
        // A refused or unreadable link still leaves the layer with a PlacedGraphicSource, checked
        // above. What it lacks is the image, and the first note says so.
        if (c.Reads.empty()) {
            EXPECT_FALSE(result.SmartObjectSources[0].Image);
            ASSERT_TRUE(layer.ImportNotes);
            EXPECT_TRUE(layer.ImportNotes->at(0).starts_with("psd.smartobject.link-missing:Obj ("))
                << layer.ImportNotes->at(0);
            continue;
        }
        ASSERT_TRUE(result.SmartObjectSources[0].Image);
        // Drawn into the placement, and kept as a link to where it was found.
        EXPECT_EQ((std::array{layer.Pixels[0], layer.Pixels[1], layer.Pixels[2], layer.Pixels[3]}),
                  (std::array<uint8_t, 4>{255, 0, 0, 255}));
        // LinkPath holds the place where the file was found, which can differ from the stored
        // path: in the first case the document names a folder of another machine. Data stays
        // empty, so the picture is not embedded by being read.
        EXPECT_EQ(layer.PlacedGraphicSource->LinkPath, (real / c.Reads).string());
        EXPECT_TRUE(layer.PlacedGraphicSource->Data.empty());
        EXPECT_EQ(layer.ImportNotes, (std::vector<std::string>{"psd.smartobject.rasterized:Obj"}));
    }
    fs::remove_all(root);
}

TEST(PsdPlacedGraphicsTest, NestedSourcesStopAtTheNestingLimit) {
    // Each document embeds the one before it, ten deep.
    Bytes inner = PsdWithSources({}, "none");
    for (int level = 0; level < 10; ++level)
        inner = PsdWithSources({LinkRecord("liFD", "n", u"nested.psd", inner)}, "n");
    const PsdImportResult outer = PsdImporter::ImportPsdDocumentFromBytes(inner);
    int depth = 0;
    // Each step follows a source to the document parsed from it, and the walk ends at the first
    // source without one. `at` points into `outer`, which has to outlive the loop. If
    // MaxNestingDepth is ever raised above ten, the documents built above are too few and their
    // number must grow with it.
    for (const PsdImportResult* at = &outer; !at->SmartObjectSources.empty() && at->SmartObjectSources[0].Document;
         at = at->SmartObjectSources[0].Document.get())
        ++depth;
    EXPECT_EQ(depth, PsdSmartObjectSources::MaxNestingDepth);
}

TEST(PsdPlacedGraphicsTest, WhatNestedSourcesAddIsBoundedTogether) {
    // A 90 x 90 PNG of noise, about 32 KB however it is compressed.
    uint32_t state = 1;
    Bytes noise(90 * 90 * 4);
    // The unsigned product wraps at 2^32 by definition and the seed is fixed, so the same bytes
    // come out on every run. Noise hardly compresses, which keeps the PNG near its 90 * 90 * 4 =
    // 32400 bytes.
    for (uint8_t& b : noise) b = static_cast<uint8_t>((state = state * 1664525u + 1013904223u) >> 24);
    const Bytes png = ImageCodecs::EncodePng(noise, 90, 90);
    ASSERT_GT(png.size(), 30000u);
    // A nested document holding three of them, inside the document opened.
    const Bytes nested = PsdWithSources({LinkRecord("liFD", "a", u"a.png", png), LinkRecord("liFD", "b", u"b.png", png),
                                         LinkRecord("liFD", "c", u"c.png", png)},
                                        "a");
    const Bytes outer = PsdWithSources({LinkRecord("liFD", "n", u"nested.psd", nested)}, "n");
    // The outer source holds three PNGs and is larger than the budget set below, yet must be
    // whole: the bound applies to what the nested document adds. The returned vector is a copy, as
    // `result` ends with the call.
    const auto nestedSources = [&] {
        const PsdImportResult result = PsdImporter::ImportPsdDocumentFromBytes(outer);
        EXPECT_EQ(result.SmartObjectSources.at(0).Data->size(), nested.size()) << "the file's own source is whole";
        return result.SmartObjectSources.at(0).Document->SmartObjectSources;
    };
    // Room for two and a half PNGs: the first two fit, and the third is half a PNG too large. It
    // stays in the list with its data left empty, so the count is still three.
    const DocumentMemory::ScopedBudget budget(2 * png.size() + png.size() / 2);
    const std::vector<PsdSmartObjectSource> bounded = nestedSources();
    ASSERT_EQ(bounded.size(), 3u);
    EXPECT_EQ(bounded[0].Data->size(), png.size());
    EXPECT_EQ(bounded[1].Data->size(), png.size());
    EXPECT_TRUE(bounded[2].Data->empty());
    // Each import has the whole allowance again.
    EXPECT_EQ(nestedSources()[1].Data->size(), png.size());
}

// A link-group record framed like every record of a link block.
Desc GroupRecord(std::string_view guid, std::u16string_view members, uint32_t version = 2) {
    Desc r;
    r.Raw("liFG").U32(version).U8(static_cast<uint8_t>(guid.size())).Raw(guid);
    // The member ids are text, stored as UTF-16 with a closing NUL that the count includes: "3,7"
    // is written with the count 4.
    r.U32(static_cast<uint32_t>(members.size() + 1));
    for (char16_t c : members) r.U16(c);
    r.U16(0).Raw("8BPS").Raw("ZAMO").U64(0).U8(0);
    Desc framed;
    framed.U64(r.Bytes.size()).Append(r);
    while (framed.Bytes.size() % 4) framed.U8(0);
    return framed;
}

TEST(PsdPlacedGraphicsTest, LinkGroupsMarkTheirLayers) {
    const std::string a = "0f8fad5b-d9cb-469f-a165-70867728950e", b = "7c9e6679-7425-40de-944b-e07fc1f90ae7";
    const std::string c = "9a7b3c2d-1e0f-4a5b-8c7d-6e5f4a3b2c1d";
    Desc body;
    body.Append(LinkRecord("liFD", "src", u"a.png", Bytes(5, 1)))  // another record kind is passed over
        .Append(GroupRecord(a, u"3,7"))
        .Append(GroupRecord(a, u"9"))        // the same group again: the first one counts
        .Append(GroupRecord(b, u" 12 ,+9"))  // white space and a sign are allowed
        .Append(GroupRecord(c, u"3,,7"))     // an empty piece spoils the record
        .Append(GroupRecord(c, u"4", 1));    // another version
    std::vector<PsdLinkGroup> groups;
    PsdLinkGroups::ReadLinkGroupRecords(body.Bytes, groups);
    // The group `c` is missing altogether: one of its records has a bad member list and the other
    // an older version, and neither may leave a partial group behind.
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].GroupId.ToString(), a);
    EXPECT_EQ(groups[0].MemberLayerIds, (std::vector<int32_t>{3, 7}));
    EXPECT_EQ(groups[1].MemberLayerIds, (std::vector<int32_t>{12, 9}));

    LayerList layers;
    for (uint64_t id : {3, 7, 9, 5}) {
        layers.push_back(Layer::WithPixels("L" + std::to_string(id), 0, 0, {}, LayerType::Raster));
        layers.back()->Id = id;
    }
    PsdLinkGroups::ApplyToLayers(groups, layers);
    EXPECT_EQ(layers[0]->LinkGroupId, groups[0].GroupId);
    EXPECT_EQ(layers[1]->LinkGroupId, groups[0].GroupId);
    // Layer 9 is claimed by the repeated record of `a` and by `b`. Finding it in `b` shows that
    // the second record of `a` was dropped and not merged into the first.
    EXPECT_EQ(layers[2]->LinkGroupId, groups[1].GroupId);
    EXPECT_FALSE(layers[3]->LinkGroupId);
}

TEST(PsdPlacedGraphicsTest, LinkGroupsAndOrphanSourcesOnExport) {
    const std::string a = "0f8fad5b-d9cb-469f-a165-70867728950e", b = "7c9e6679-7425-40de-944b-e07fc1f90ae7";
    LayerList layers;
    for (auto [id, group] : std::vector<std::pair<uint64_t, std::string>>{{3, a}, {0, b}, {7, a}, {9, ""}}) {
        layers.push_back(Layer::WithPixels("L", 0, 0, {}, LayerType::Raster));
        layers.back()->Id = id;
        if (!group.empty()) layers.back()->LinkGroupId = Guid::Parse(group);
    }
    // Groups in the order first met, a layer id of 0 as the 1 "lyid" writes.
    const std::vector<PsdLinkGroup> groups = PsdLinkGroups::FromLayers(layers);
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].MemberLayerIds, (std::vector<int32_t>{3, 7}));
    EXPECT_EQ(groups[1].MemberLayerIds, (std::vector<int32_t>{1}));
    // The bytes must equal the hand-made records, which pins the version, the text form of the
    // ids, the framing and the padding at once.
    EXPECT_EQ(PsdLinkGroups::BuildRecords(groups),
              Desc{}.Append(GroupRecord(a, u"3,7")).Append(GroupRecord(b, u"1")).Bytes);

    const Desc embedded = LinkRecord("liFD", "a", u"a.png", Bytes(5, 1));
    const Desc orphan = LinkRecord("liFD", "c", u"c.png", Bytes(13, 2));
    const Desc external = LinkRecord("liFE", "e", u"e.png", {});
    auto body = [](std::initializer_list<Desc> records) {
        Desc d;
        for (const Desc& r : records) d.Append(r);
        return d.Bytes;
    };
    // Link groups leave "lnk2" for their own block.
    struct MergeCase {
        const char* What;
        std::vector<PsdRawTaggedBlock> Blocks;
        bool Grouped;
        std::vector<PsdRawTaggedBlock> Expected;
    };
    const Bytes own = PsdLinkGroups::BuildRecords(groups);
    // In the first case the old group record leaves "lnk2", the source stays, and the new groups
    // come last in their own block. In the second nothing is left in "lnk2", so the block goes,
    // and the outdated "ZAMO" block goes with it. In the third an eight-byte length promises 3
    // bytes that are not there, so the block is kept byte for byte.
    const std::vector<MergeCase> merges = {
        {"an old group record beside a source",
         {{"lnk2", body({embedded, GroupRecord(b, u"4")})}, {"Patt", {1}}},
         true,
         {{"lnk2", embedded.Bytes}, {"Patt", {1}}, {"ZAMO", own}}},
        {"only group records and no groups", {{"lnk2", body({GroupRecord(b, u"4")})}, {"ZAMO", {1}}}, false, {}},
        {"a link block that does not walk",
         {{"lnk2", {0, 0, 0, 0, 0, 0, 0, 3}}},
         false,
         {{"lnk2", {0, 0, 0, 0, 0, 0, 0, 3}}}},
    };
    for (const MergeCase& c : merges)
        EXPECT_EQ(PsdLinkGroups::MergeIntoBlocks(c.Blocks, c.Grouped ? layers : LayerList{}), c.Expected) << c.What;

    // Embedded sources no layer names go; external ones always stay.
    auto placed = [](const std::string& id) {
        auto layer = Layer::WithPixels("P", 0, 0, {}, LayerType::Raster);
        layer->PsdRoundTrip = PsdRoundTripPayload{};
        layer->PsdRoundTrip->PristineBlocks.push_back(
            {"SoLd", SoLd({{"Idnt", test::Text(std::u16string(id.begin(), id.end()))},
                           {"Trnf", Numbers({0, 0, 1, 0, 1, 1, 0, 1})}})});
        return layer;
    };
    auto byPlacement = Layer::WithPixels("Q", 0, 0, {}, LayerType::Raster);
    byPlacement->PlacedGraphicPlacement = PlacedGraphicPlacement{"c", {}, std::nullopt, 0, 0, {}};
    auto unreadable = placed("a");
    // Twenty bytes leave the 12 bytes of signature and versions and a piece of the descriptor, so
    // the id can no longer be read.
    unreadable->PsdRoundTrip->PristineBlocks[0].Data.resize(20);
    const std::vector<PsdRawTaggedBlock> kept = {{"lnk2", body({embedded, orphan, external})},
                                                 {"lnkE", body({orphan})}};
    struct PruneCase {
        const char* What;
        LayerList Layers;
        std::vector<PsdRawTaggedBlock> Expected;
    };
    // In the first case "c" goes from both blocks, and "lnkE", left empty, goes too. In the second
    // "c" is in use, so both copies stay and "a" goes. In the third "x" names none of the records,
    // but the unreadable block might name any of them, so nothing is removed.
    const std::vector<PruneCase> prunes = {
        {"one source named", {placed("a")}, {{"lnk2", body({embedded, external})}}},
        {"named by a placement", {byPlacement}, {{"lnk2", body({orphan, external})}, {"lnkE", body({orphan})}}},
        {"a placed block that does not read", {placed("x"), unreadable}, kept},
    };
    for (const PruneCase& c : prunes) EXPECT_EQ(PsdOrphanLinkRecords::Prune(kept, c.Layers), c.Expected) << c.What;
}

// A document with a placed layer, an orphaned source and a link group,
// exported: psd_tools reads every link block without a complaint and finds
// the one source left, and our import finds the group again.
TEST(PsdPlacedGraphicsTest, ExportedLinksReadInPsdTools) {
    if (!PsdToolsAvailable()) GTEST_SKIP() << "psd_tools is not installed";
    const std::vector<Desc> records = {LinkRecord("liFD", "a", u"red.png", RedPng()),
                                       LinkRecord("liFD", "c", u"gone.png", RedPng())};
    PsdImportResult imported = PsdImporter::ImportPsdDocumentFromBytes(PsdWithSources(records, "a"));
    ASSERT_EQ(imported.Layers.size(), 1u);
    const Guid group = *Guid::Parse("0f8fad5b-d9cb-469f-a165-70867728950e");
    imported.Layers[0]->LinkGroupId = group;
    // The span views the blocks held by `imported` and copies nothing, so `imported` must live
    // until the export is done. It stays empty when the import kept no blocks.
    std::span<const PsdRawTaggedBlock> global;
    if (imported.DocumentRoundTrip) global = *imported.DocumentRoundTrip;
    const Bytes bytes = PsdExporter::ExportPsdBytes(imported.Layers, imported.CanvasWidth, imported.CanvasHeight,
                                                    Bytes(size_t(imported.CanvasWidth) * imported.CanvasHeight * 4, 9),
                                                    imported.ColorMode, imported.BitsPerChannel, global, false);
    const fs::path file = fs::temp_directory_path() / ("zamo-links-" + std::to_string(::getpid()) + ".psd");
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    const std::optional<std::string> listing = test::RunPsdToolsScript("psd_links.py", file);
    // The file is removed before the assertion, which would otherwise leave it behind when the
    // script fails.
    fs::remove(file);
    ASSERT_TRUE(listing);
    std::vector<std::string> lines = Lines(*listing);
    // Our own link-group block is a key psd_tools does not know; it says so and reads on.
    std::erase_if(lines, [](const std::string& l) {
        return l.starts_with("warning|Unknown tagged block: b'ZAMO'") || l.starts_with("warning|Unknown key: b'ZAMO'");
    });
    // Exactly one line may remain. Any other warning would be an additional line and fail the
    // comparison, and so would source "c", which no layer names.
    EXPECT_EQ(lines, (std::vector<std::string>{"source|a|red.png|" + std::to_string(RedPng().size())}));

    const PsdImportResult again = PsdImporter::ImportPsdDocumentFromBytes(bytes);
    ASSERT_EQ(again.Layers.size(), 1u);
    EXPECT_EQ(again.Layers[0]->LinkGroupId, group);
    ASSERT_EQ(again.SmartObjectSources.size(), 1u);
    EXPECT_EQ(again.SmartObjectSources[0].Id, "a");
}

// ---- Moving a placed layer ----

// A layer as an import leaves it: 2 x 2 at (10, 20), its fingerprints and
// offset recorded and the placed-layer blocks kept.
std::shared_ptr<Layer> ImportedPlacedLayer(std::vector<PsdRawTaggedBlock> blocks) {
    auto layer = Layer::WithPixels("Obj", 2, 2, Bytes(16, 200), LayerType::Raster);
    layer->OffsetX = 10, layer->OffsetY = 20;
    PsdRoundTripPayload payload;
    payload.PristineBlocks = std::move(blocks);
    // Both signatures are taken once the pixels and the offset are in place, so they describe the
    // layer exactly as the caller receives it. Later changes made by a test then count as edits.
    payload.ContentSignature = PsdContentSignature::Compute(*layer);
    payload.PixelSignature = PsdContentSignature::ComputePixelContent(*layer);
    payload.ImportedOffset = PointF{10, 20};
    // The placement comes from the first block, so `blocks` must not be empty, and a block that
    // should give the corners has to come first.
    if (const auto info =
            PsdPlacedGraphic::TryParsePlacedBlock(payload.PristineBlocks[0].Key, payload.PristineBlocks[0].Data))
        layer->PlacedGraphicPlacement = info->ToPlacement();
    // The corners are valid for this offset. How far they must move is the difference between the
    // layer's present offset and the recorded one.
    if (layer->PlacedGraphicPlacement) layer->PlacedGraphicPlacement->QuadOrigin = {10, 20};
    layer->PsdRoundTrip = std::move(payload);
    return layer;
}

TEST(PsdPlacedGraphicsTest, AMovedPlacedLayerMovesItsKeptCorners) {
    const std::vector<double> quad = {10, 20, 12, 20, 12, 22, 10, 22};
    const Bytes soLd = SoLd({{"Idnt", test::Text(u"abc")},
                             {"Trnf", Numbers(quad)},
                             {"nonAffineTransform", Numbers(quad)},
                             {"Sz  ", test::Obj({{"Wdth", test::Doub(2)}, {"Hght", test::Doub(2)}})}});
    Desc plcl;
    plcl.Raw("plcL").U32(3).U8(3).Raw("xyz").U32(1).U32(1).U32(16).U32(2);
    for (double v : quad) plcl.F64(v);
    std::vector<Desc> longs;
    for (double v : quad) longs.push_back(test::Long(static_cast<uint32_t>(v)));
    struct Case {
        const char* What;
        std::vector<PsdRawTaggedBlock> Blocks;
        float Dx, Dy;
        bool Repainted;
        bool Moves;
    };
    // The corners move when the layer was moved and nothing else changed, and when each kept block
    // can be corrected. Two transforms leave it open which one counts, integer corners are not the
    // expected doubles, and "FMsk" is not a placed-layer block. In each of these cases the kept
    // blocks must stay as they were.
    const std::vector<Case> cases = {
        {"soLD with a non-affine quad", {{"SoLd", soLd}}, 10, -5, false, true},
        {"plcL and soLD together", {{"PlLd", plcl.Bytes}, {"SoLE", soLd}}, 0.5f, 3, false, true},
        {"not moved", {{"SoLd", soLd}}, 0, 0, false, false},
        {"moved and repainted", {{"SoLd", soLd}}, 10, -5, true, false},
        {"two transforms", {{"SoLd", SoLd({{"Trnf", Numbers(quad)}, {"Trnf", Numbers(quad)}})}}, 10, -5, false, false},
        {"corners stored as integers", {{"SoLd", SoLd({{"Trnf", test::List(longs)}})}}, 10, -5, false, false},
        {"another kept block", {{"SoLd", soLd}, {"FMsk", Bytes(4, 1)}}, 10, -5, false, false},
    };
    for (const Case& c : cases) {
        const auto layer = ImportedPlacedLayer(c.Blocks);
        layer->OffsetX += c.Dx, layer->OffsetY += c.Dy;
        if (c.Repainted) layer->Pixels[0] = 7;
        // A copy, as applying the edit changes the payload in place.
        const PsdRoundTripPayload before = *layer->PsdRoundTrip;
        // Planning and applying must give the same answer. Applying comes second, because
        // afterwards the payload matches the layer and there would be nothing left to plan.
        const auto edit = PsdPlacedGraphicGeometry::PlanGeometryOnlyEdit(*layer);
        ASSERT_EQ(edit.has_value(), c.Moves) << c.What;
        ASSERT_EQ(PsdPlacedGraphicGeometry::TryApplyGeometryOnlyEdit(*layer), c.Moves) << c.What;
        if (!c.Moves) {
            EXPECT_EQ(layer->PsdRoundTrip->PristineBlocks, before.PristineBlocks) << c.What;
            continue;
        }
        for (const PsdRawTaggedBlock& block : layer->PsdRoundTrip->PristineBlocks) {
            const auto info = PsdPlacedGraphic::TryParsePlacedBlock(block.Key, block.Data);
            ASSERT_TRUE(info) << c.What;
            for (size_t i = 0; i < 8; ++i) {
                // Even positions are x and odd ones y. For a move of (10, -5) the first corner
                // goes from (10, 20) to (20, 15).
                EXPECT_EQ(info->Transform[i], quad[i] + (i % 2 ? c.Dy : c.Dx)) << c.What << " corner value " << i;
                if (block.Key != "PlLd") {
                    EXPECT_EQ(info->NonAffineTransform.at(i), info->Transform[i]) << c.What << " value " << i;
                }
            }
            // Nothing else in the block changed.
            EXPECT_EQ(block.Data.size(), before.PristineBlocks.front().Key == block.Key
                                             ? before.PristineBlocks.front().Data.size()
                                             : before.PristineBlocks.back().Data.size());
        }
        EXPECT_EQ(layer->PlacedGraphicPlacement->Quad.BottomRight.X, quad[4] + c.Dx) << c.What;
        EXPECT_EQ(layer->PlacedGraphicPlacement->Quad.TopLeft.Y, quad[1] + c.Dy) << c.What;
        // The payload matches the layer again: a second pass moves nothing.
        EXPECT_FALSE(PsdPlacedGraphicGeometry::PlanGeometryOnlyEdit(*layer)) << c.What;
    }
}

// Placed layers of a real file moved by (10, -5) and exported: psd_tools
// reads the moved corners, a second export is the same bytes, and a
// repainted placed layer is no longer written as one.
TEST(PsdPlacedGraphicsTest, MovedPlacedLayersExportTheirMovedCorners) {
    const std::optional<fs::path> dir = test::PsdFixtureDir();
    if (!dir) GTEST_SKIP() << "the shared PSD fixtures are not present";
    const fs::path file = *dir / "placedLayer.psd";
    if (!PsdToolsAvailable()) GTEST_SKIP() << "psd_tools is not installed";
    const std::optional<std::string> before = test::RunPsdToolsScript("psd_smartobjects.py", file);
    ASSERT_TRUE(before);
    PsdImportResult imported = PsdImporter::ImportPsdDocumentFromBytes(ReadFileBytes(file, uint64_t{1} << 30));
    std::vector<Layer*> placed;
    for (const auto& layer : imported.Layers)
        if (layer->PlacedGraphicPlacement) placed.push_back(layer.get());
    ASSERT_GE(placed.size(), 2u);
    for (Layer* layer : placed) layer->OffsetX += 10, layer->OffsetY -= 5;
    // Flips the lowest bit of the first pixel's alpha. So small a change must already count as
    // repainting.
    placed.back()->Pixels[3] ^= 1;  // repainted
    const std::string repainted = placed.back()->Name;

    auto exportNow = [&] {
        std::span<const PsdRawTaggedBlock> global;
        if (imported.DocumentRoundTrip) global = *imported.DocumentRoundTrip;
        const std::vector<uint8_t> composite(size_t(imported.CanvasWidth) * imported.CanvasHeight * 4, 255);
        return PsdExporter::ExportPsdBytes(imported.Layers, imported.CanvasWidth, imported.CanvasHeight, composite,
                                           imported.ColorMode, imported.BitsPerChannel, global, false);
    };
    const Bytes first = exportNow();
    // The export must leave the imported layers as they are, or give the same result from what it
    // changed. A move applied twice would show here.
    EXPECT_EQ(exportNow(), first);
    const fs::path moved = fs::temp_directory_path() / ("zamo-placed-" + std::to_string(::getpid()) + ".psd");
    std::ofstream(moved, std::ios::binary)
        .write(reinterpret_cast<const char*>(first.data()), static_cast<std::streamsize>(first.size()));
    const std::optional<std::string> after = test::RunPsdToolsScript("psd_smartobjects.py", moved);
    fs::remove(moved);
    ASSERT_TRUE(after);

    // The same lines with every corner moved, but for the repainted layer.
    std::vector<std::string> expected;
    for (const std::string& line : Lines(*before)) {
        // The corners are the last field, after the final bar. The fields before it are copied
        // unchanged into the expected line.
        const size_t corners = line.rfind('|') + 1;
        if (line.find('|' + repainted + '|') != std::string::npos) continue;
        std::istringstream values(line.substr(corners));
        std::ostringstream movedValues;
        int i = 0;
        // Adds 10 to each x and -5 to each y. The stream's default format has six significant
        // digits, like the %g that psd_tools' corners are printed with.
        for (std::string v; std::getline(values, v, ','); ++i)
            movedValues << (i ? "," : "") << std::stod(v) + (i % 2 ? -5 : 10);
        expected.push_back(line.substr(0, corners) + movedValues.str());
    }
    std::vector<std::string> actual;
    // Everything before the first bar is cut off on both sides, so the comparison starts with the
    // layer's name and leaves out its number.
    for (const std::string& line : Lines(*after)) actual.push_back(line.substr(line.find('|')));
    for (std::string& line : expected) line = line.substr(line.find('|'));
    EXPECT_EQ(actual, expected);
}

// Placed layers of every fixture against psd_tools: id, file name, where
// the source lives, what kind it is and the placed quadrilateral.
TEST(PsdPlacedGraphicsTest, FixturesMatchPsdTools) {
    const std::vector<fs::path> files = test::PsdFixtures();
    if (files.empty()) GTEST_SKIP() << "the shared PSD fixtures are not present";
    if (!PsdToolsAvailable()) GTEST_SKIP() << "psd_tools is not installed";
    int compared = 0;
    std::vector<std::string> differences;
    ForEachListedFixture(files, "psd_smartobjects.py", [&](const ListedFixture& fixture) {
        const fs::path& path = fixture.Path;
        const PsdImportResult& result = fixture.Result;
        const std::vector<const Layer*>& leaves = fixture.Leaves;
        for (const std::string& theirs : fixture.Listing) {
            // The script numbers the layers from 1, bottom first and without groups. Leaves has
            // the same order but starts at 0, hence the check of both ends and the `index - 1`
            // below.
            const size_t index = std::stoul(theirs.substr(0, theirs.find('|')));
            if (index < 1 || index > leaves.size()) {
                differences.push_back(path.filename().string() + ": no layer " + std::to_string(index));
                continue;
            }
            const Layer& layer = *leaves[index - 1];
            std::ostringstream ours;
            ours << index << '|' << layer.Name << '|';
            // Without a placement our line ends after the name, so a layer that psd_tools lists
            // and we don't recognise is reported as a difference.
            if (layer.PlacedGraphicPlacement) {
                const PlacedGraphicPlacement& p = *layer.PlacedGraphicPlacement;
                const PsdSmartObjectSource* source =
                    PsdSmartObjectSources::FindBound(result.SmartObjectSources, p.SourceId);
                // Indexed by the numeric value of PlacedGraphicSourceKind, so the entries must
                // stay in the order of the enumerators, and a new kind needs an entry here. The
                // first is empty, for Unknown.
                static const char* Types[] = {"", "8bps", "8bpb", "png", "jpg", "pdf", "ps"};
                const bool external = source && source->LinkKind != PsdLinkKind::Embedded;
                // An external link carries no bytes to sniff: psd_tools
                // names the file type stored with the record.
                std::string type = source ? Types[static_cast<int>(source->Kind)] : "";
                if (external) {
                    type = source->FileType;
                    // The stored type is four characters padded with spaces, so "PNG " has to
                    // become "png" to match.
                    std::transform(type.begin(), type.end(), type.begin(),
                                   [](char c) { return char(std::tolower(c)); });
                    while (!type.empty() && type.back() == ' ') type.pop_back();
                }
                ours << p.SourceId << '|' << (layer.PlacedGraphicSource ? layer.PlacedGraphicSource->FileName : "")
                     << '|' << (external ? "external" : "data") << '|' << type << '|';
                const auto& q = p.Quad;
                for (const PointD& c : {q.TopLeft, q.TopRight, q.BottomRight, q.BottomLeft})
                    ours << c.X << ',' << c.Y << ',';
            }
            // psd_tools prints the corners as %g.
            std::string mine = ours.str();
            // The loop above writes a comma after each number, so the last one has to go. A line
            // without corners ends with a bar and is left alone.
            if (mine.ends_with(",")) mine.pop_back();
            ++compared;
            if (mine != theirs)
                differences.push_back(path.filename().string() + ":\n  ours " + mine + "\n  psd_tools " + theirs);
        }
    });
    // Guards against passing with nothing compared, for example when the script lists no layer for
    // any fixture.
    EXPECT_GE(compared, 6);
    // The differences are collected over all fixtures and shown together, so one run gives the
    // full picture and not just the first mismatch.
    std::string all;
    for (const auto& d : differences) all += d + "\n";
    EXPECT_TRUE(differences.empty()) << all;
}

}  // namespace
}  // namespace zamo::psd
