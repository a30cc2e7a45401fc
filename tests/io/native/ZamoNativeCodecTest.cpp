/*
 * Checks the native document file from end to end. A document is encoded, loaded back and
 * compared, or a file is put together by hand from metadata text and blob bytes to test one rule
 * of the reader. A file is a 12-byte header, the JSON metadata and then the blobs, whose offsets
 * count from the end of the metadata. Loads from memory and from disk must agree in results and
 * messages. RichDocument supplies the full document for several tests, which rely on the order of
 * its layers.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>

#include "core/ByteOrder.h"
#include "core/Errors.h"
#include "core/Files.h"
#include "core/Json.h"
#include "io/FileReadNotes.h"
#include "io/IoTestSupport.h"
#include "io/native/ModelComparisons.h"
#include "io/native/NativeBlobs.h"
#include "io/native/NativeJsonTestSupport.h"
#include "io/native/NativeTestModels.h"
#include "io/native/ZamoNativeCodec.h"

namespace zamo {
namespace {

using namespace ZamoNativeCodec;

// A container around hand-written metadata and data bytes.
std::vector<uint8_t> Container(const std::string& meta, std::span<const uint8_t> data = {},
                               std::string_view magic = "ZAMO", int32_t version = 4) {
    // After the four bytes of magic come two little-endian numbers: the version at byte 4 and the
    // metadata length at byte 8.
    uint8_t numbers[8];
    // The cast lets a test store a negative version: -1 goes in as four bytes of 255.
    StoreU32LE(numbers, static_cast<uint32_t>(version));
    StoreU32LE(numbers + 4, static_cast<uint32_t>(meta.size()));
    std::vector<uint8_t> file(magic.begin(), magic.end());
    file.insert(file.end(), std::begin(numbers), std::end(numbers));
    file.insert(file.end(), meta.begin(), meta.end());
    file.insert(file.end(), data.begin(), data.end());
    return file;
}

// A document record holding the given layer records.
std::string Meta(const std::string& layers, const std::string& extra = R"(,"pixel_compression":"zlib")") {
    // Both arguments are pasted in as text, so extra brings its own leading comma. The default
    // marks the blobs as zlib; a test of raw blobs passes something else. The canvas is 4 x 2,
    // which gives a mask without bounds 8 bytes.
    return R"({"name":"t","canvas_width":4,"canvas_height":2,"layers":[)" + layers + "]" + extra + "}";
}

// The metadata JSON of a written file.
std::string MetadataOf(std::span<const uint8_t> file) {
    // The text starts after the 12 header bytes and its length stands at byte 8. The file has to
    // hold that many bytes, as one just written by the encoder does.
    return std::string(reinterpret_cast<const char*>(file.data()) + 12, LoadU32LE(file.data() + 8));
}

// The bytes written to a file of their own, loaded from there: what a load
// reads a piece at a time from the file.
NativeDocumentResult LoadThroughFile(std::span<const uint8_t> file) {
    // The directory object has to live until the load has returned, because the file is inside it.
    test::TempDir dir;
    const std::filesystem::path path = dir.Path() / "doc.zamo";
    AtomicWriteFile(path, file);
    return LoadNativeDocument(path);
}

// Loading the bytes fails with the message, from memory and from a file.
void ExpectZamoError(std::span<const uint8_t> file, const std::string& message) {
    for (const bool fromFile : {false, true}) {
        try {
            if (fromFile) {
                LoadThroughFile(file);
            } else {
                LoadNativeDocument(file);
            }
            // Reached only when the load did not throw. An exception of another type is not caught
            // here and fails the test by itself.
            ADD_FAILURE() << "loaded: " << message << (fromFile ? " (file)" : "");
        } catch (const ZamoException& e) {
            EXPECT_EQ(e.Message(), message) << (fromFile ? "file" : "memory");
        }
    }
}

// Makes bytes that are the same on each run. The step of 7 and the slower i >> 5 term make a blob
// read from a wrong offset differ, and the seed sets two buffers apart. With seed 1 the bytes
// begin 1, 8, 15, and byte 32 is 1 + 224 + 1 = 226.
std::vector<uint8_t> Ramp(size_t n, uint8_t seed) {
    std::vector<uint8_t> bytes(n);
    for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>(seed + i * 7 + (i >> 5));
    return bytes;
}

ContourPtr Contour(const char* name) {
    return std::make_shared<const ContourCurve>(ContourCurve{name, {{0, 0.25f}, {1, 0.75f}}});
}

// Sets the members the kinds share and then adds what a single kind needs: a gloss contour for a
// bevel, a gradient or a pattern source for the overlays of those names. The kind is compared as
// text, so a misspelt one gets none of these.
std::shared_ptr<LayerEffect> Effect(const std::string& kind, float size) {
    auto e = std::make_shared<LayerEffect>();
    e->SetKind(kind);
    e->SetEnabled(true);
    e->SetSize(size);
    e->SetOpacity(0.5f);
    e->SetColor({10, 20, 30, 255});
    e->SetRange(30);
    e->SetContour(Contour("c"));
    if (kind == "BevelEmboss") e->SetGlossContour(Contour("gloss"));
    if (kind == "GradientOverlay") {
        GradientDef g;
        g.ColorStops = {{0, {0, 0, 0, 255}}, {4096, {255, 255, 255, 255}}};
        e->SetGradient(std::make_shared<const GradientDef>(std::move(g)));
    }
    // Sixteen bytes are 2 x 2 pixels of four bytes each.
    if (kind == "PatternOverlay")
        e->SetPatternSource(std::make_shared<const EffectPixelSource>(EffectPixelSource{Ramp(16, 3), 2, 2}));
    return e;
}

// A document with a layer of every kind and every record a file keeps; the
// bottom layer is not canvas-sized.
std::unique_ptr<Document> RichDocument() {
    // The new document already has a bottom layer, which is used below as Layers[0].
    auto doc = std::make_unique<Document>("R\u00e9sum\u00e9 \U0001F600", 64, 48, false);
    doc->ResolutionPpi = 300;
    doc->ColorMode = ColorMode::Cmyk;
    doc->BitsPerChannel = BitsPerChannel::Sixteen;
    doc->Palette = {{1, 2, 3}, {250, 251, 252}};
    doc->Variables = {{"title", "Hello \"world\""}, {"n", "3"}};
    auto notes = std::make_shared<PsdNotes>();
    notes->Notes.push_back(PsdNote{12.5, 3, "Ann", "Fix \"this\"\nand that", "2026-12-29 08:00:00",
                                   std::make_shared<const std::array<float, 3>>(std::array<float, 3>{0.4f, 0.7f, 1.0f}),
                                   true});
    // Empty strings and a null pointer stand where the first note has text and three floats, so a
    // note with nothing to say must come back as such. 65535 is the largest 16-bit number.
    notes->Notes.push_back(PsdNote{0, 65535, "", "", "", nullptr, false});
    doc->Notes = notes;
    doc->Artboards.push_back(Artboard::CreateDefault("Second", 20, 10));
    doc->Artboards.back().X = -5;
    doc->Guides = DocumentGuides{1, 576, 576, {{10.5, GuideDirection::Vertical}, {20, GuideDirection::Horizontal}}};
    DocumentPaths paths;
    paths.Paths = {{"Work Path", true, true, {{true, 2, 0, {{0.1, 0.2, 0.3, 0.4, 0.5, 0.6}}}}}};
    paths.ClippingPathName = "Work Path";
    paths.ClippingFlatness = 0.2;
    doc->Paths = paths;
    DocumentSlices slices;
    slices.Version = 6;
    slices.GroupName = "web";
    slices.GroupRight = 64;
    slices.Slices = {
        DocumentSlice{1, 2, 3, 4, "s", 1, 0, 0, 32, 16, "http://x", "_blank", "m", "alt", true, "c", 1, 2}};
    doc->Slices = slices;

    Layer& background = *doc->Layers[0];
    // Four bytes to a pixel give 16 * 8 * 4 = 512 bytes, the size the layout test inflates this
    // layer's blob to.
    background.Width = 16;
    background.Height = 8;
    background.Pixels = Ramp(16 * 8 * 4, 1);
    background.OffsetX = 3.5f;
    background.OffsetY = -2;

    auto group = Layer::NewTransparent("Group", 0, 0);
    // Ids come from the document, so they stay distinct. The parent link below and the active
    // layer in the file refer to layers by id and not by position.
    group->Id = doc->AllocateLayerId();
    group->Type = LayerType::Group;
    group->IsGroup = true;
    group->BlendMode = BlendMode::PassThrough;
    group->Collapsed = true;
    group->ColorLabel = LayerColorLabel::Violet;
    group->ArtboardFrame = ArtboardFrame{-5, 2, 120, 90, ArtboardBackground::Color, {18, 108, 200}};

    auto raster = Layer::NewTransparent("Paint", 64, 48);
    raster->Id = doc->AllocateLayerId();
    // The group must have its id by now, as the number is copied here.
    raster->ParentId = group->Id;
    raster->Pixels = Ramp(64 * 48 * 4, 9);
    // NaN has no JSON number, yet the layer has to be written and come back the same.
    raster->Opacity = std::numeric_limits<float>::quiet_NaN();
    raster->FillOpacity = 0.25f;
    raster->BlendMode = BlendMode::ColorDodge;
    raster->ClippingMask = true;
    raster->Locked = true;
    raster->LockFlags = LayerLockFlags::Transparency | LayerLockFlags::Position;
    // The mask has a size of its own. Its bounds {4, 8, 24, 38} span 24 - 4 = 20 by 38 - 8 = 30,
    // which makes these 600 bytes. The file sizes a mask by its bounds, so the two have to be
    // changed together.
    raster->Mask = Ramp(30 * 20, 5);
    raster->MaskBounds = LayerMaskBounds{4, 8, 24, 38};
    raster->MaskDefaultColor = 255;
    raster->MaskDisabled = true;
    raster->MaskInvertOnBlend = true;
    raster->UserMaskDensity = 200;
    raster->VectorMaskFeather = 1.5;
    BlendIfRanges ranges;
    ranges.ThisLayer = {10, 20, 200, 250};
    ranges.UnderlyingChannels[2] = {1, 2, 3, 4};
    raster->BlendIf = ranges;
    raster->BlendClippedAsGroup = true;
    raster->Knockout = true;
    raster->BlendChannels = 5;
    raster->HasGlobalLightAngle = true;
    raster->GlobalLightAngle = 90;
    // The height and wetness maps take one byte for each layer pixel, so 64 x 48 without the
    // factor of four.
    raster->Heightmap = Ramp(64 * 48, 2);
    raster->WetnessMap = Ramp(64 * 48, 4);
    raster->ImpastoDepth = 2;
    raster->ImpastoAngle = 30;
    raster->ImpastoAltitude = 60;
    // Far more than 32 bits can hold, so a narrowing step on the way to or from the file would
    // show.
    raster->WetnessUpdatedUnixMs = 1767225600123;
    raster->DryingHalfLifeSecs = 12.5f;
    // A new id on each call, so two documents from this function do not give the same file. A test
    // that compares bytes has to encode one and the same document on both sides.
    raster->LinkGroupId = Guid::NewGuid();
    raster->ArtboardId = doc->Artboards.back().Id;
    // 65535 is the top of the 16-bit range of a curve point; a stored 70000 is refused as an
    // error.
    raster->CurvePoints = {{0, 0}, {128, 100}, {65535, 65535}};
    raster->ImportNotes = std::vector<std::string>{"kept from an import"};
    // This alpha, the stroke band and the frame below each carry the content generation they
    // belong to. Marking the layer's content as changed after this point would leave them behind,
    // and the encoder would then not write them.
    raster->EffectShape = Layer::EffectShapeAlpha{std::make_shared<const std::vector<uint8_t>>(Ramp(64 * 48, 6)),
                                                  raster->ContentGeneration()};
    raster->ShapeStroke = Layer::ShapeStrokeBand{std::make_shared<const std::vector<uint8_t>>(Ramp(64 * 48, 11)),
                                                 Rgba{200, 10, 30, 255}, raster->ContentGeneration()};
    raster->EffectFrame = Layer::EffectFrameBox{PixelRect{2, 3, 60, 40}, raster->ContentGeneration()};
    for (const char* kind : {"DropShadow", "InnerShadow", "OuterGlow", "InnerGlow", "BevelEmboss", "Satin",
                             "ColorOverlay", "GradientOverlay", "PatternOverlay", "Stroke", "Extrude3D"})
        raster->Effects.push_back(Effect(kind, 4));
    // Styles and effects are two separate lists in a layer record, and both are filled here.
    raster->Styles = test::EveryStyleKind();

    auto vector = Layer::NewVector("Shapes", 64, 48);
    vector->Id = doc->AllocateLayerId();
    VectorData shapes;
    shapes.Connectable = true;
    shapes.Shapes = test::EveryShapeKind();
    // Connected to another shape of the layer, and with a scene identity
    // whose text is kept as it is.
    std::get<ConnectorShape>(shapes.Shapes.back()).Source.TargetShapeId = test::FilledId(2);
    // Index 15 is the SVG shape in the order EveryShapeKind gives. The space after the first comma
    // would be lost if the identity were parsed and written again.
    std::get<SvgShape>(shapes.Shapes[15]).SceneIdentity = R"({"schema_version":1, "node_ids":[{"path":[],"kind":0}]})";
    vector->Data = shapes;

    auto text = Layer::NewText("Caption", 32, 16);
    text->Id = doc->AllocateLayerId();
    TextData data;
    data.Text = "Gr\u00fc\u00dfe \U0001F600!";
    // The word is five UTF-16 units and the space one, so the emoji takes units 6 and 7.
    data.StyleRuns = {TextStyleRun{6, 2, "Emoji", TextFontStyle::Bold, 20, std::nullopt, 0, 0, std::nullopt, 0}};
    data.TyShRaw = std::vector<uint8_t>{9, 9, 9};
    text->Data = data;
    text->TextEdgeGamma = 1.45f;

    auto adjustment = Layer::NewTransparent("Levels", 64, 48);
    adjustment->Id = doc->AllocateLayerId();
    Adjustment curves;
    // Each table has 256 bytes, and the seeds 0, 1 and 2 make exchanged channels show.
    curves.LutR = Ramp(256, 0);
    curves.LutG = Ramp(256, 1);
    curves.LutB = Ramp(256, 2);
    adjustment->Adjustment = curves;
    adjustment->AdjustmentRawKey = std::array<uint8_t, 4>{'c', 'u', 'r', 'v'};
    adjustment->AdjustmentRawData = std::vector<uint8_t>{0, 1, 2, 3, 255};

    auto placed = Layer::NewTransparent("Placed", 8, 8);
    placed->Id = doc->AllocateLayerId();
    PlacedGraphicPlacement placement;
    placement.SourceId = "src-1";
    // The last corner is half a unit off, so the quad cannot be rebuilt from the width and height
    // of 8.
    placement.Quad = {{0, 0}, {8, 0}, {8, 8}, {0, 8.5}};
    PlacedGraphicWarp warp;
    warp.MeshPoints = {{1, 2, 0, 0}, {3, 4, 1, 0}};
    warp.Style = 1;
    warp.UOrder = 2;
    warp.VOrder = 1;
    placement.Warp = warp;
    placement.Width = 8;
    placement.Height = 8;
    placed->PlacedGraphicPlacement = placement;
    placed->PlacedGraphicSource = PlacedGraphicSourceBinding{"inner.png", Ramp(5000, 7), ""};

    auto mask = Layer::NewTransparent("Mask", 64, 48);
    mask->Id = doc->AllocateLayerId();
    mask->Type = LayerType::Mask;
    // This mask has no bounds, so it needs one byte for each canvas pixel, 64 x 48.
    mask->Mask = Ramp(64 * 48, 3);

    // The order matters to the tests. The background stays at index 0, the painted layer comes
    // before its own group, and index 3, which is made active, is the vector layer.
    doc->Layers.insert(doc->Layers.end(), {raster, group, vector, text, adjustment, placed, mask});
    doc->SetActiveLayer(3);
    return doc;
}

// Pins the bytes of the smallest document and checks that nothing appears in it after a load that
// was not there before the save.
TEST(ZamoNativeCodec, EmptyDocumentIsWrittenExactlyAsStored) {
    NativeDocumentResult empty;
    empty.Name = "Untitled";
    empty.CanvasWidth = 800;
    empty.CanvasHeight = 600;
    const std::vector<uint8_t> file = EncodeNativeDocument(empty);
    // Equal bytes fix the header, the key order and the form of numbers together. A change to the
    // writer that still reads back well would show here.
    EXPECT_EQ(file, test::Fixture("native/empty-document.zamo"));
    const NativeDocumentResult read = LoadNativeDocument(file);
    EXPECT_TRUE(read.Layers.empty());
    EXPECT_EQ(read.CanvasWidth, 800u);
    EXPECT_EQ(read.CanvasHeight, 600u);
    // Members that were not set have to come back unset, so that none can be told from an empty
    // list.
    EXPECT_FALSE(read.ActiveLayerId);
    EXPECT_FALSE(read.Variables);
    EXPECT_FALSE(read.Notes);
    EXPECT_FALSE(read.Artboards);
}

TEST(ZamoNativeCodec, EveryStoredFieldReadsBackEqual) {
    const auto doc = RichDocument();
    // The ICC profile comes in as a second argument, and the codec only has to give the same bytes
    // back.
    NativeDocumentResult saved = FromDocument(*doc, std::vector<uint8_t>{0, 0, 2, 0, 'a', 'c', 's', 'p'});
    saved.Preview = NativePreview{{1, 2, 3, 4, 5}, 3, 2};
    const std::vector<uint8_t> file = EncodeNativeDocument(saved);
    const NativeDocumentResult read = LoadNativeDocument(file);

    EXPECT_EQ(read.Name, doc->Name);
    // The canvas, not the bottom layer's size.
    EXPECT_EQ(read.CanvasWidth, 64u);
    EXPECT_EQ(read.CanvasHeight, 48u);
    EXPECT_EQ(read.ResolutionPpi, 300.0f);
    EXPECT_EQ(read.ColorMode, ColorMode::Cmyk);
    EXPECT_EQ(read.BitsPerChannel, BitsPerChannel::Sixteen);
    // The file names the active layer by its id, so the index has to be turned into the id of the
    // vector layer.
    EXPECT_EQ(read.ActiveLayerId, doc->Layers[3]->Id);
    EXPECT_EQ(read.Palette, doc->Palette);
    EXPECT_EQ(read.Variables, doc->Variables);
    ASSERT_TRUE(read.Notes);
    // The notes are held by pointer and the loaded ones are a new object, so their content is
    // compared.
    EXPECT_TRUE(SameNoteContent(*read.Notes, *doc->Notes));
    EXPECT_EQ(read.Guides, doc->Guides);
    EXPECT_EQ(read.Paths, doc->Paths);
    EXPECT_EQ(read.Slices, doc->Slices);
    EXPECT_EQ(read.IccProfile, saved.IccProfile);
    ASSERT_TRUE(read.Preview);
    EXPECT_EQ(read.Preview->Bytes, saved.Preview->Bytes);
    EXPECT_EQ(std::tie(read.Preview->Width, read.Preview->Height),
              std::tie(saved.Preview->Width, saved.Preview->Height));
    ASSERT_TRUE(read.Artboards);
    ASSERT_EQ(read.Artboards->size(), doc->Artboards.size());
    for (size_t i = 0; i < doc->Artboards.size(); ++i) {
        const Artboard &e = doc->Artboards[i], &a = (*read.Artboards)[i];
        // These members are named one by one, so a member added to the artboard is compared here
        // only once it is added to both ties.
        EXPECT_EQ(std::tie(e.Id, e.Name, e.X, e.Y, e.Width, e.Height),
                  std::tie(a.Id, a.Name, a.X, a.Y, a.Width, a.Height));
    }
    ASSERT_EQ(read.Layers.size(), doc->Layers.size());
    for (size_t i = 0; i < doc->Layers.size(); ++i) test::ExpectSameLayer(*doc->Layers[i], *read.Layers[i]);

    // Written again, the file is the same, also when it was read from a file.
    NativeDocumentResult again = read;
    EXPECT_EQ(EncodeNativeDocument(again), file);
    EXPECT_EQ(EncodeNativeDocument(LoadThroughFile(file)), file);
}

// Blobs larger than the pieces a load reads from a file at once, compressed
// and raw, come back whole.
TEST(ZamoNativeCodec, LargeBlobsReadFromAFileComeBackWhole) {
    // 1300 x 1100 pixels of four bytes are 5720000 bytes, the pixel_len of the raw record below.
    constexpr uint32_t width = 1300, height = 1100;
    std::vector<uint8_t> pixels(size_t{width} * height * 4);
    uint64_t state = 88172645463325252ull;
    for (uint8_t& byte : pixels) {
        // A xorshift generator. Its state must not start at 0, because it would then stay there.
        // The noise hardly compresses, which keeps the compressed blob about as large as the
        // pixels.
        state ^= state << 13, state ^= state >> 7, state ^= state << 17;
        byte = static_cast<uint8_t>(state);
    }
    NativeDocumentResult doc;
    doc.CanvasWidth = width;
    doc.CanvasHeight = height;
    doc.Layers.push_back(Layer::WithPixels("Noise", width, height, pixels, LayerType::Raster));
    const std::vector<uint8_t> file = EncodeNativeDocument(doc);
    // The limit is 5242880 bytes, a little below the 5720000 of the pixels. It makes sure that the
    // compressed case still has a large blob to read.
    ASSERT_GT(file.size(), size_t{5} << 20);
    EXPECT_EQ(LoadThroughFile(file).Layers.at(0)->Pixels, pixels);
    // With an empty extra the metadata names no compression, so the blob is the pixels themselves.
    // The size and the length in this text have to agree with the constants above.
    const std::string raw = R"({"name":"Raw","width":1300,"height":1100,"pixel_offset":0,"pixel_len":5720000})";
    EXPECT_EQ(LoadThroughFile(Container(Meta(raw, ""), pixels)).Layers.at(0)->Pixels, pixels);
}

// Several layers, each compressed in many chunks and read back in many
// pieces: a save through a file writes the bytes the in-memory encoder
// gives, and a load from the path gives back every layer's pixels and mask.
TEST(ZamoNativeCodec, LayersOfManyChunksSaveAndLoadThroughFilesUnchanged) {
    // Each layer is 1200 x 900 x 4 = 4320000 bytes.
    constexpr uint32_t width = 1200, height = 900;
    NativeDocumentResult doc;
    doc.CanvasWidth = width;
    doc.CanvasHeight = height;
    uint64_t state = 88172645463325252ull;
    for (int i = 0; i < 3; ++i) {
        std::vector<uint8_t> pixels(size_t{width} * height * 4);
        for (size_t k = 0; k < pixels.size(); ++k) {
            state ^= state << 13, state ^= state >> 7, state ^= state << 17;
            // Noise on one layer, runs on the others, so chunks of both kinds meet.
            pixels[k] = static_cast<uint8_t>(i == 0 ? state : (k / 4096 + i) & 0x3F);
        }
        auto layer = Layer::WithPixels("Layer " + std::to_string(i), width, height, pixels, LayerType::Raster);
        layer->Id = static_cast<uint64_t>(i + 1);
        // One layer has a mask, of canvas size as it has no bounds. The other two have to come
        // back without one.
        if (i == 1) layer->Mask = std::vector<uint8_t>(size_t{width} * height, static_cast<uint8_t>(200));
        doc.Layers.push_back(std::move(layer));
    }
    test::TempDir dir;
    const auto path = dir.Path() / "layers.zamo";
    SaveNativeDocument(doc, path);
    const std::vector<uint8_t> saved = ReadFileBytes(path, 1u << 30);
    // The noise layer alone has 4320000 bytes against this limit of 4194304, and deflate cannot
    // shrink it.
    ASSERT_GT(saved.size(), size_t{4} << 20);
    // Saving to a path and encoding in memory have to give one result, so a change to either has
    // to be made to both.
    EXPECT_TRUE(saved == EncodeNativeDocument(doc));
    const NativeDocumentResult loaded = LoadNativeDocument(path);
    ASSERT_EQ(loaded.Layers.size(), doc.Layers.size());
    for (size_t i = 0; i < doc.Layers.size(); ++i) {
        EXPECT_TRUE(loaded.Layers[i]->Pixels == doc.Layers[i]->Pixels) << i;
        EXPECT_EQ(loaded.Layers[i]->Mask, doc.Layers[i]->Mask) << i;
    }
}

// Reads the written file by hand, without the loader. An encoder and a loader that agreed on a
// different layout would still pass the round-trip tests, but not this one.
TEST(ZamoNativeCodec, ContainerLayout) {
    const auto doc = RichDocument();
    const std::vector<uint8_t> file = EncodeNativeDocument(FromDocument(*doc));
    ASSERT_GT(file.size(), 14u);
    EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "ZAMO");
    EXPECT_EQ(LoadU32LE(file.data() + 4), 4u);
    // The data section starts at 12 + n, and the offsets in the metadata count from there.
    const uint32_t n = LoadU32LE(file.data() + 8);
    // The first blob, a zlib stream of the fastest level, follows the metadata.
    EXPECT_EQ(file[12 + n], 0x78);
    EXPECT_EQ(file[13 + n], 0x01);
    const JsonValue meta = ParseJson(MetadataOf(file));
    EXPECT_EQ(meta.Find("pixel_compression")->GetString(), "zlib");
    const JsonValue& first = meta.Find("layers")->Items()[0];
    // Offset 0 shows both that offsets are relative to the data section and that the bottom
    // layer's pixels come first in it.
    EXPECT_EQ(first.Find("pixel_offset")->NumberText(), "0");
    // A compressed blob inflates to the stored bytes.
    const uint64_t length = *first.Find("pixel_len")->TryGetUInt64();
    // Inflate is told the size to expect, 512 bytes for this 16 x 8 layer.
    EXPECT_EQ(Inflate(std::span(file).subspan(12 + n, length), 16 * 8 * 4), doc->Layers[0]->Pixels);
}

TEST(ZamoNativeCodec, PlainRasterLayerHasExactlyTheAlwaysWrittenKeys) {
    NativeDocumentResult doc;
    doc.CanvasWidth = doc.CanvasHeight = 2;
    doc.Layers.push_back(Layer::NewTransparent("a", 2, 2));
    const JsonValue meta = ParseJson(MetadataOf(EncodeNativeDocument(doc)));
    std::vector<std::string> keys;
    for (const JsonMember& m : meta.Find("layers")->Items()[0].Members()) keys.push_back(m.Key);
    // The order counts as well as the names. Keys of members that are not set, such as a mask or a
    // colour label, have to stay out. A new key that is written for each layer has to be added to
    // this list, in its place.
    EXPECT_EQ(keys, (std::vector<std::string>{"id",
                                              "name",
                                              "layer_type",
                                              "data",
                                              "width",
                                              "height",
                                              "visible",
                                              "opacity",
                                              "blend_mode",
                                              "locked",
                                              "lock_flags",
                                              "styles",
                                              "clipping_mask",
                                              "collapsed",
                                              "offset_x",
                                              "offset_y",
                                              "pixel_offset",
                                              "pixel_len",
                                              "effects",
                                              "fill_opacity",
                                              "mask_default_color",
                                              "curve_points",
                                              "is_group",
                                              "is_section_divider",
                                              "impasto_depth",
                                              "impasto_angle",
                                              "impasto_altitude",
                                              "wetness_updated_unix_ms",
                                              "drying_half_life_secs"}));
}

// Goes through the header from front to back: length, magic, version, metadata length and last the
// JSON behind it. Each damaged header has one message, which is the same from memory and from a
// file.
TEST(ZamoNativeCodec, HeaderErrors) {
    const std::vector<uint8_t> good = EncodeNativeDocument(NativeDocumentResult{});
    // Eleven bytes are one short of a full header. Such a file gets the same message as one with
    // the wrong magic.
    ExpectZamoError(std::span(good).first(11), "Not a valid ZAMO or legacy DURV file");
    auto wrongMagic = good;
    wrongMagic[3] = 'P';
    ExpectZamoError(wrongMagic, "Not a valid ZAMO or legacy DURV file");
    const std::string meta = Meta("");
    // The accepted versions run from 1 to 4. The numbers just outside, 0 and 5, and a negative one
    // are refused, and the message gives the number with its sign.
    for (int32_t version : {0, -1, 5})
        ExpectZamoError(Container(meta, {}, "ZAMO", version), "Unsupported ZAMO version: " + std::to_string(version));
    for (int32_t version : {1, 4}) EXPECT_NO_THROW(LoadNativeDocument(Container(meta, {}, "ZAMO", version)));
    // 1000 is past the end of this short file, 1 << 31 is negative if taken as a signed length,
    // and adding 12 to the largest value would wrap in 32 bits. The three have to end in the same
    // message.
    for (uint32_t n : {uint32_t{1000}, uint32_t{1} << 31, std::numeric_limits<uint32_t>::max()}) {
        auto truncated = Container(meta);
        StoreU32LE(truncated.data() + 8, n);
        ExpectZamoError(truncated, "Truncated ZAMO metadata");
    }
    // Once the header is accepted, metadata that is no object, has a wrong type in it or does not
    // parse gives a JsonError and not a ZamoException.
    EXPECT_THROW(LoadNativeDocument(Container("[]")), JsonError);
    EXPECT_THROW(LoadNativeDocument(Container("{\"name\":1}")), JsonError);
    EXPECT_THROW(LoadNativeDocument(Container(Meta("").substr(1))), JsonError);
}

TEST(ZamoNativeCodec, LegacyFileLoads) {
    // A file with the old extension goes through the same loader and needs no option from the
    // caller. The checks below list what the fixture holds.
    const NativeDocumentResult doc = LoadNativeDocument(test::Fixture("native/legacy-v2.durv"));
    EXPECT_EQ(doc.Name, "Old sketch");
    EXPECT_EQ(doc.ResolutionPpi, 150.0f);
    EXPECT_EQ(doc.ColorMode, ColorMode::Grayscale);
    EXPECT_EQ(doc.BitsPerChannel, BitsPerChannel::Sixteen);
    EXPECT_EQ(doc.ActiveLayerId, 2u);
    ASSERT_EQ(doc.Layers.size(), 2u);
    // No compression named: the blobs are the bytes themselves.
    std::vector<uint8_t> background(16);
    for (uint8_t i = 0; i < 16; ++i) background[i] = i;
    EXPECT_EQ(doc.Layers[0]->Pixels, background);
    const Layer& ink = *doc.Layers[1];
    // Two pixels here but four mask bytes: a mask does not follow the size of its layer.
    EXPECT_EQ(ink.Pixels, (std::vector<uint8_t>{200, 0, 0, 255, 0, 200, 0, 128}));
    EXPECT_EQ(ink.Mask, (std::vector<uint8_t>{255, 0, 128, 64}));
    EXPECT_EQ(ink.ColorLabel, LayerColorLabel::Blue);
    EXPECT_EQ(ink.BlendMode, BlendMode::Multiply);
    EXPECT_EQ(ink.ImpastoAngle, 0.0f);
    EXPECT_EQ(ink.CurvePoints, (std::vector<std::pair<uint16_t, uint16_t>>{{10, 20}}));
    ASSERT_EQ(ink.Styles.size(), 1u);
    EXPECT_EQ(std::get<DropShadowStyle>(ink.Styles[0]).Color, (Rgba{0, 0, 0, 191}));
    ASSERT_EQ(ink.Effects.size(), 1u);
    EXPECT_EQ(ink.Effects[0]->Style(), BevelStyle::Emboss);
    ASSERT_TRUE(ink.Effects[0]->GlossContour());
    // The loaded effect has a contour object, and its name is what tells which contour was stored.
    EXPECT_EQ(ink.Effects[0]->GlossContour()->Name, "Cone");
}

// Sets out which irregular values a layer record may hold and what each becomes, and which of them
// end the load. The tolerant cases come first and the failing ones last.
TEST(ZamoNativeCodec, LayerRecordReadRules) {
    // The text goes into the layers array as it stands, so one call can give several records with
    // commas between them.
    auto load = [](const std::string& layer, const std::string& extra = R"(,"pixel_compression":"zlib")") {
        return LoadNativeDocument(Container(Meta(layer, extra)));
    };
    NativeDocumentResult doc = load(R"({"id":7})");
    const Layer& bare = *doc.Layers[0];
    EXPECT_EQ(bare.Id, 7u);
    EXPECT_EQ(bare.Name, "");
    // An absent size is 0 x 0 and not the size of the canvas, which is 4 x 2 here.
    EXPECT_EQ(std::tie(bare.Width, bare.Height), std::make_tuple(0u, 0u));
    EXPECT_TRUE(bare.Visible);
    // Absent opacities are full, so the layer still shows, while the absent impasto angles are
    // zero.
    EXPECT_EQ(std::tie(bare.Opacity, bare.FillOpacity, bare.ImpastoAngle, bare.ImpastoAltitude),
              std::make_tuple(1.0f, 1.0f, 0.0f, 0.0f));
    EXPECT_TRUE(std::holds_alternative<RasterData>(bare.Data));

    // Four records that try several spellings at once. The layer type matches in any letter case
    // and may be a number in a string, but a colour label needs its exact case. A type that is
    // null or unknown gives Raster, an unknown blend mode gives Normal and an unknown label gives
    // None.
    doc = load(R"({"layer_type":"group","color_label":"red","blend_mode":"ColorDodge"},)"
               R"({"layer_type":"4","color_label":"Red","blend_mode":"Color Dodge","data":"vector"},)"
               R"({"layer_type":null,"color_label":"","blend_mode":"Dodge","data":"Text","text_data":null},)"
               R"({"layer_type":"Sky","color_label":"9","mask_offset":0,"curve_points":[[10,20],[5],[30,40,99]]})");
    EXPECT_EQ(doc.Layers[0]->Type, LayerType::Group);
    // The type alone turns IsGroup on; the record has no is_group key.
    EXPECT_TRUE(doc.Layers[0]->IsGroup);
    EXPECT_EQ(doc.Layers[0]->ColorLabel, LayerColorLabel::None);
    EXPECT_EQ(doc.Layers[0]->BlendMode, BlendMode::ColorDodge);
    EXPECT_EQ(doc.Layers[1]->Type, LayerType::Group);
    EXPECT_EQ(doc.Layers[1]->ColorLabel, LayerColorLabel::Red);
    EXPECT_EQ(doc.Layers[1]->BlendMode, BlendMode::ColorDodge);
    // The kind of data is matched by exact case, so "vector" is not taken as Vector and the layer
    // stays a raster one.
    EXPECT_TRUE(std::holds_alternative<RasterData>(doc.Layers[1]->Data));
    EXPECT_EQ(doc.Layers[2]->Type, LayerType::Raster);
    EXPECT_EQ(doc.Layers[2]->BlendMode, BlendMode::Normal);
    // Null text data is no failure: the layer stays a text layer and holds a new record.
    EXPECT_TRUE(std::get<TextData>(doc.Layers[2]->Data) == TextData{});
    EXPECT_EQ(doc.Layers[3]->Type, LayerType::Raster);
    EXPECT_EQ(doc.Layers[3]->ColorLabel, LayerColorLabel::None);
    // An offset without a length describes no mask.
    EXPECT_FALSE(doc.Layers[3]->Mask);
    // A point with one number is dropped, and the third number of the last one is passed over.
    EXPECT_EQ(doc.Layers[3]->CurvePoints, (std::vector<std::pair<uint16_t, uint16_t>>{{10, 20}, {30, 40}}));

    // Shapes of "vector_data" that are not readable JSON fall back to the text.
    const std::string shapes = R"([{\u0022$type\u0022:\u0022Heart\u0022}])";
    // The value of vector_shapes is JSON inside a JSON string, which is why its quotes are written
    // as escapes. The first record has both forms, the second has broken text and the third has no
    // shapes in any form.
    doc = load(R"({"data":"Vector","vector_data":{"connectable":true,"shapes":5},"vector_shapes":")" + shapes +
               R"("},{"data":"Vector","vector_shapes":"[{"},{"data":"Vector"})");
    const auto& fallback = std::get<VectorData>(doc.Layers[0]->Data);
    ASSERT_EQ(fallback.Shapes.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<HeartShape>(fallback.Shapes[0]));
    // The record says connectable is true, but the shapes beside it are unreadable and vector_data
    // is given up as a whole.
    EXPECT_FALSE(fallback.Connectable);
    // Broken or absent shape text gives a vector layer with no shapes, not an error.
    EXPECT_TRUE(std::get<VectorData>(doc.Layers[1]->Data).Shapes.empty());
    EXPECT_TRUE(std::get<VectorData>(doc.Layers[2]->Data).Shapes.empty());

    // Text data that is not readable JSON leaves the default text and a note.
    doc = load(R"({"data":"Text","text_data":{"size":"big"}})");
    EXPECT_TRUE(std::get<TextData>(doc.Layers[0]->Data) == TextData{});
    ASSERT_TRUE(doc.Layers[0]->ImportNotes);

    // Mask bounds need four values.
    doc = load(R"({"mask_bounds":[1,2,3]},{"mask_bounds":[1,2,3,4,5]})");
    EXPECT_FALSE(doc.Layers[0]->MaskBounds);
    // Three values count as no bounds at all; of five, the first four are used.
    EXPECT_EQ(doc.Layers[1]->MaskBounds, (LayerMaskBounds{1, 2, 3, 4}));

    // These end the load: null for a member that cannot be null, a value of the wrong type, or a
    // number out of range such as 70000 for a curve point. Compare the first with the case above:
    // vector_data that is no object fails, while unreadable shapes inside it fall back to the
    // text.
    const char* failing[] = {
        R"({"data":"Vector","vector_data":5})",
        R"({"data":"Vector","vector_data":{"connectable":1}})",
        R"({"styles":null})",
        R"({"blend_mode":null})",
        R"({"data":null})",
        R"({"opacity":null})",
        R"({"visible":"yes"})",
        R"({"width":1.5})",
        R"({"id":-1})",
        R"({"opacity":"0.5"})",
        R"({"curve_points":[[70000,1]]})",
        R"({"link_group_id":"not-a-guid"})",
        R"({"adjustment":{"Curves":{"lut_r":{}}}})",
    };
    for (const char* layer : failing) EXPECT_THROW(load(layer), JsonError) << layer;
    EXPECT_THROW(LoadNativeDocument(Container(R"({"layers":null})")), JsonError);
    // A shape whose type is not its first key raises NotSupportedError. That error is not among
    // those that fall back to the shape text, so it reaches the caller.
    EXPECT_THROW(load(R"({"data":"Vector","vector_data":{"shapes":[{"x1":1,"$type":"Rect"}]}})"), NotSupportedError);
}

TEST(ZamoNativeCodec, UnreadableStyleOrEffectElementsAreLeftOutWithANote) {
    // Good and bad elements are mixed in both lists, to show that a bad one is dropped by itself
    // and its good neighbours keep their order. The stroke effect has a fraction in its colour,
    // and the first style has a name that is no style.
    const NativeDocumentResult doc = LoadNativeDocument(Container(
        Meta(R"({"effects":[{"DropShadow":{"size":3}},[],{"Stroke":{"color":[1,2,3,0.5]}},{"Satin":{}}],)"
             R"("styles":[{"Note":1},{"Satin":{"invert":true}},{"DropShadow":{"color":"@@"}},{"Stroke":null}]})")));
    const Layer& layer = *doc.Layers[0];
    ASSERT_EQ(layer.Effects.size(), 2u);
    EXPECT_EQ(layer.Effects[0]->Kind(), "DropShadow");
    EXPECT_EQ(layer.Effects[1]->Kind(), "Satin");
    ASSERT_EQ(layer.Styles.size(), 1u);
    EXPECT_TRUE(std::get<SatinStyle>(layer.Styles[0]).Invert);
    ASSERT_TRUE(layer.ImportNotes);
    ASSERT_EQ(layer.ImportNotes->size(), 4u);
    // Effects are noted before styles: entry 0 is about the effect at index 1 and entry 2 about
    // the style at index 0. The path counts layers and elements from 0.
    EXPECT_EQ((*layer.ImportNotes)[0],
              "zamo.effect.left-out:Expected externally-tagged effect object (at $.layers[0].effects[1])");
    EXPECT_EQ((*layer.ImportNotes)[2], "zamo.style.left-out:Unknown LayerStyle variant (at $.layers[0].styles[0])");
    // Describe replaces the code in front of the colon with a sentence and keeps the detail and
    // the path behind it.
    EXPECT_EQ(FileReadNotes::Describe((*layer.ImportNotes)[2]),
              "A layer style could not be read and was left out: Unknown LayerStyle variant "
              "(at $.layers[0].styles[0])");

    // The notes describe that one load: a save keeps only the notes the file
    // itself carried, so reloading does not pile them up.
    const NativeDocumentResult stored =
        LoadNativeDocument(Container(Meta(R"({"import_notes":["psd.blend.substituted: Sky"],"styles":[{"Note":1}],)"
                                          R"("data":"Text","text_data":{"size":"big"}},)"
                                          R"({"styles":[{"Note":1}]})")));
    // One note came with the file, one is for the unknown style and one for the unreadable text.
    ASSERT_EQ(stored.Layers[0]->ImportNotes->size(), 3u);
    const NativeDocumentResult reloaded = LoadNativeDocument(EncodeNativeDocument(stored));
    EXPECT_EQ(reloaded.Layers[0]->ImportNotes, (std::vector<std::string>{"psd.blend.substituted: Sky"}));
    // The second layer had only the note of its own load, so nothing is stored for it and it comes
    // back with no list at all, not with an empty one.
    EXPECT_FALSE(reloaded.Layers[1]->ImportNotes.has_value());
}

// Each case changes one thing about a small layer that loads, so the message tested belongs to
// that change. The messages name the blob and the layer, which lets a user tell which part of the
// file is damaged.
TEST(ZamoNativeCodec, DamagedBlobsAreRefused) {
    // Sixteen bytes are the pixels of the 2 x 2 layer that the helper below describes. The wrong
    // sizes further down are measured against this number.
    const std::vector<uint8_t> pixels(16, 7);
    const std::vector<uint8_t> stream = Compress(pixels);
    // The first argument gives the offset and length of a blob as JSON text with a leading comma.
    // The data becomes the whole data section, so offset 0 is its first byte.
    const auto one = [&](const std::string& places, std::span<const uint8_t> data,
                         const std::string& extra = R"(,"pixel_compression":"zlib")") {
        return Container(Meta(R"({"name":"Sky","width":2,"height":2)" + places + "}", extra), data);
    };
    const std::string len = std::to_string(stream.size());
    // The intact stream has to load first, or the failures below would prove nothing. The cases
    // after it leave out the offset, which then counts as 0.
    EXPECT_EQ(LoadNativeDocument(one(R"(,"pixel_offset":0,"pixel_len":)" + len, stream)).Layers[0]->Pixels, pixels);
    // The compression name in any case.
    EXPECT_EQ(
        LoadNativeDocument(one(R"(,"pixel_len":)" + len, stream, R"(,"pixel_compression":"ZLib")")).Layers[0]->Pixels,
        pixels);
    // No pixel blob: a transparent layer.
    EXPECT_EQ(LoadNativeDocument(one("", {})).Layers[0]->Pixels, std::vector<uint8_t>(16, 0));

    // The message counts layers from 1, unlike the JSON paths in import notes, which count from 0.
    const std::string sky = "Damaged ZAMO file: the pixel data of layer 1 (\"Sky\")";
    // Starting at 1 with the full length ends one byte past the data.
    ExpectZamoError(one(R"(,"pixel_offset":1,"pixel_len":)" + len, stream), sky + " lies outside the data section");
    // The offset is the largest 64-bit number. Adding the length of 2 wraps round to 1, which
    // would seem to lie inside the data, so the plain sum cannot be used for this check.
    ExpectZamoError(one(R"(,"pixel_offset":18446744073709551615,"pixel_len":2)", stream),
                    sky + " lies outside the data section");
    // The same wrap with the length as the large part: 2 plus the largest number is also 1.
    ExpectZamoError(one(R"(,"pixel_offset":2,"pixel_len":18446744073709551615)", stream),
                    sky + " lies outside the data section");
    // A stream that inflates to one byte less or one byte more than needed is refused, and the
    // message gives the true size.
    const std::vector<uint8_t> shorter = Compress(std::vector<uint8_t>(15, 7));
    ExpectZamoError(one(R"(,"pixel_len":)" + std::to_string(shorter.size()), shorter),
                    sky + " cannot be inflated: The zlib stream holds 15 bytes, not the 16 it should.");
    const std::vector<uint8_t> longer = Compress(std::vector<uint8_t>(17, 7));
    ExpectZamoError(one(R"(,"pixel_len":)" + std::to_string(longer.size()), longer),
                    sky + " cannot be inflated: The zlib stream holds 17 bytes, not the 16 it should.");
    // With 4000 bytes in place of 16 the message no longer gives a size, only that there are more
    // than expected.
    const std::vector<uint8_t> muchLonger = Compress(std::vector<uint8_t>(4000, 7));
    ExpectZamoError(one(R"(,"pixel_len":)" + std::to_string(muchLonger.size()), muchLonger),
                    sky + " cannot be inflated: The zlib stream holds more than the 16 bytes it should.");
    auto corrupt = stream;
    // A zlib stream ends with a checksum of its content. Changing the last byte leaves the
    // compressed data whole but makes that check fail.
    corrupt[corrupt.size() - 1] ^= 1;
    ExpectZamoError(one(R"(,"pixel_len":)" + len, corrupt),
                    sky + " cannot be inflated: The data is not a valid zlib stream.");
    // Leaving off three bytes cuts into the four-byte checksum. This is reported as a stream that
    // stops early, apart from one with wrong content.
    ExpectZamoError(one(R"(,"pixel_len":)" + std::to_string(stream.size() - 3), stream),
                    sky + " cannot be inflated: The zlib stream ends before its end marker.");
    // Without "zlib" the blobs are raw, and must have the layer's size exactly.
    for (const std::string extra :
         {"", R"(,"pixel_compression":"lz4")", R"(,"pixel_compression":"none")", R"(,"pixel_compression":"zlib ")"}) {
        // The name has to be zlib as a whole, apart from letter case: an unknown name and even a
        // trailing space make the blobs raw. A raw blob has no end marker of its own, so its
        // length is the only thing to check.
        ExpectZamoError(one(R"(,"pixel_len":15)", pixels, extra), sky + " holds 15 bytes, not the 16 it needs");
        ExpectZamoError(one(R"(,"pixel_len":17)", std::vector<uint8_t>(17, 7), extra),
                        sky + " holds 17 bytes, not the 16 it needs");
        EXPECT_EQ(LoadNativeDocument(one(R"(,"pixel_len":16)", pixels, extra)).Layers[0]->Pixels, pixels) << extra;
    }

    // Sizes are checked before anything is allocated.
    ExpectZamoError(Container(Meta(R"({"name":"Big","width":70000,"height":70000,"pixel_len":8})"), stream),
                    "Damaged ZAMO file: layer 1 (\"Big\") is 70000 x 70000 pixels, more than a layer can hold");
    // 4000 x 4000 x 4 is 64000000 bytes, a size a layer may have. Deflate expands by little more
    // than a thousand to one, so eight bytes cannot hold that much, and the load can refuse before
    // it makes a buffer.
    ExpectZamoError(Container(Meta(R"({"name":"Big","width":4000,"height":4000,"pixel_len":8})"), stream),
                    "Damaged ZAMO file: the pixel data of layer 1 (\"Big\") is too short to hold the 64000000 bytes "
                    "it needs");
    // The canvas has a limit of its own, which applies even though this record has no layers.
    ExpectZamoError(Container(R"({"canvas_width":4294967295,"canvas_height":1})"),
                    "Damaged ZAMO file: the canvas is 4294967295 x 1 pixels, more than a document can hold");
    // A mask blob is sized by its bounds, or by the canvas without them.
    ExpectZamoError(one(R"(,"mask_bounds":[0,0,2,3],"mask_offset":0,"mask_len":)" + len, stream),
                    "Damaged ZAMO file: the mask of layer 1 (\"Sky\") cannot be inflated: The zlib stream holds more "
                    "than the 6 bytes it should.");
    // Two values are no bounds, so the mask is sized by the 4 x 2 canvas: 8 bytes, and not one for
    // each of the layer's 4 pixels.
    const std::vector<uint8_t> canvasMask = Compress(std::vector<uint8_t>(8, 1));
    const NativeDocumentResult masked = LoadNativeDocument(
        one(R"(,"mask_bounds":[0,0],"mask_offset":0,"mask_len":)" + std::to_string(canvasMask.size()), canvasMask));
    EXPECT_EQ(masked.Layers[0]->Mask, std::vector<uint8_t>(8, 1));
    // The heightmap, the effect shape and the shape stroke take one byte for each layer pixel. The
    // 2 x 2 layer needs 4, and the stream with 16 bytes is too long for each of them.
    ExpectZamoError(one(R"(,"heightmap_offset":0,"heightmap_len":)" + len, stream),
                    "Damaged ZAMO file: the heightmap of layer 1 (\"Sky\") cannot be inflated: The zlib stream holds "
                    "more than the 4 bytes it should.");
    ExpectZamoError(one(R"(,"effect_shape_offset":0,"effect_shape_len":)" + len, stream),
                    "Damaged ZAMO file: the effect shape of layer 1 (\"Sky\") cannot be inflated: The zlib stream "
                    "holds more than the 4 bytes it should.");
    ExpectZamoError(
        one(R"(,"shape_stroke_color":[1,2,3,255],"shape_stroke_offset":0,"shape_stroke_len":)" + len, stream),
        "Damaged ZAMO file: the shape stroke of layer 1 (\"Sky\") cannot be inflated: The zlib stream "
        "holds more than the 4 bytes it should.");
}

// The alpha a layer's effects measure is written while it belongs to the
// pixels and read back as theirs; one the pixels have left behind is not
// written, and a layer without the entry (as every older file) has none.
TEST(ZamoNativeCodec, AnEffectShapeIsKeptWithThePixelsItBelongsTo) {
    NativeDocumentResult doc;
    doc.CanvasWidth = 3;
    doc.CanvasHeight = 2;
    auto layer = Layer::NewTransparent("Shape", 3, 2);
    // One byte for each pixel of the 3 x 2 layer.
    const std::vector<uint8_t> shape{0, 40, 255, 255, 90, 1};
    // The generation is read from the layer at this moment, which ties the alpha to the pixels as
    // they are now.
    layer->EffectShape =
        Layer::EffectShapeAlpha{std::make_shared<const std::vector<uint8_t>>(shape), layer->ContentGeneration()};
    // A shape's own stroke is kept the same way, its colour in the record.
    const std::vector<uint8_t> share{255, 0, 10, 0, 128, 255};
    layer->ShapeStroke = Layer::ShapeStrokeBand{std::make_shared<const std::vector<uint8_t>>(share),
                                                Rgba{250, 20, 5, 255}, layer->ContentGeneration()};
    // And the box of its aligned gradients.
    layer->EffectFrame = Layer::EffectFrameBox{PixelRect{1, 0, 3, 2}, layer->ContentGeneration()};
    // The document holds the same layer object, so the change made through this pointer further
    // down also alters what is encoded.
    doc.Layers.push_back(layer);
    const std::vector<uint8_t> file = EncodeNativeDocument(doc);
    const JsonValue meta = ParseJson(MetadataOf(file));
    const JsonValue& record = meta.Find("layers")->Items()[0];
    EXPECT_TRUE(record.Find("effect_shape_offset") && record.Find("effect_shape_len"));
    EXPECT_TRUE(record.Find("shape_stroke_offset") && record.Find("shape_stroke_len") &&
                record.Find("shape_stroke_color"));
    const NativeDocumentResult read = LoadNativeDocument(file);
    // The functions beginning with Current answer for the content the layer has now. The loaded
    // records must therefore have been given the generation of the loaded layer, or these would
    // come back empty.
    EXPECT_TRUE(std::ranges::equal(read.Layers[0]->CurrentEffectShape(), shape));
    EXPECT_TRUE(std::ranges::equal(read.Layers[0]->CurrentShapeStrokeShare(), share));
    ASSERT_TRUE(read.Layers[0]->ShapeStroke);
    EXPECT_EQ(read.Layers[0]->ShapeStroke->Color, (Rgba{250, 20, 5, 255}));
    EXPECT_EQ(read.Layers[0]->CurrentEffectFrame(), (PixelRect{1, 0, 3, 2}));
    EXPECT_EQ(EncodeNativeDocument(read), file);

    // Moves the layer past the generation that the three records carry. The records are still
    // there, but the next save has to leave out their keys.
    layer->MarkContentChanged();
    const std::vector<uint8_t> edited = EncodeNativeDocument(doc);
    const JsonValue editedMeta = ParseJson(MetadataOf(edited));
    EXPECT_FALSE(editedMeta.Find("layers")->Items()[0].Find("effect_shape_len"));
    EXPECT_FALSE(editedMeta.Find("layers")->Items()[0].Find("shape_stroke_len"));
    EXPECT_FALSE(editedMeta.Find("layers")->Items()[0].Find("shape_stroke_color"));
    EXPECT_FALSE(editedMeta.Find("layers")->Items()[0].Find("effect_frame"));
    // With no keys in the file the loaded layer has no record at all, rather than one that is out
    // of date.
    EXPECT_FALSE(LoadNativeDocument(edited).Layers[0]->EffectFrame);
    EXPECT_FALSE(LoadNativeDocument(edited).Layers[0]->EffectShape);
    EXPECT_TRUE(LoadNativeDocument(edited).Layers[0]->CurrentShapeStrokeShare().empty());
}

TEST(ZamoNativeCodec, WrongSizedBuffersAreWrittenAtTheSizeTheLayerNeeds) {
    NativeDocumentResult doc;
    doc.CanvasWidth = 3;
    doc.CanvasHeight = 2;
    auto layer = Layer::NewTransparent("odd", 2, 2);
    // On a 3 x 2 canvas this 2 x 2 layer needs 16 pixel bytes, 6 mask bytes and 4 height bytes. It
    // is given 3, 1 and 40, so two buffers are too short and one is too long.
    layer->Pixels = {1, 2, 3};
    layer->Mask = std::vector<uint8_t>{9};
    layer->MaskDefaultColor = 200;
    layer->Heightmap = std::vector<uint8_t>(40, 5);
    doc.Layers.push_back(layer);
    const NativeDocumentResult read = LoadNativeDocument(EncodeNativeDocument(doc));
    // Missing pixel bytes are written as 0, missing mask bytes as the layer's default mask colour,
    // here 200, and the surplus of the heightmap is cut off. The file then passes the loader's
    // exact size checks.
    std::vector<uint8_t> pixels(16, 0);
    pixels[0] = 1, pixels[1] = 2, pixels[2] = 3;
    EXPECT_EQ(read.Layers[0]->Pixels, pixels);
    EXPECT_EQ(read.Layers[0]->Mask, (std::vector<uint8_t>{9, 200, 200, 200, 200, 200}));
    EXPECT_EQ(read.Layers[0]->Heightmap, std::vector<uint8_t>(4, 5));
}

TEST(ZamoNativeCodec, EncodingClonesReadsThePixelsTheyShareWithoutCopying) {
    // A recovery draft encodes clones of the live layers on a worker.
    NativeDocumentResult live;
    live.CanvasWidth = 3;
    live.CanvasHeight = 2;
    auto whole = Layer::NewBlank("whole", 3, 2);
    auto odd = Layer::NewTransparent("odd", 2, 2);
    // Six bytes where the layer needs 16. The encoder has to fill up what it writes without
    // touching the pixels that the clone and the live layer share.
    odd->Pixels = {1, 2, 3, 4, 5, 6};
    live.Layers = {whole, odd};
    // This copies the layer pointers only. The loop then puts a clone in place of each, which
    // leaves the live list as it was.
    NativeDocumentResult snapshot = live;
    for (auto& layer : snapshot.Layers) layer = Layer::CloneLayer(*layer);
    EXPECT_EQ(EncodeNativeDocument(snapshot), EncodeNativeDocument(live));
    // Looked at after both encodes, so that a copy made by either of them would show.
    for (size_t i = 0; i < live.Layers.size(); ++i)
        EXPECT_TRUE(snapshot.Layers[i]->Pixels.SharesStorageWith(live.Layers[i]->Pixels)) << "layer " << i;
}

TEST(ZamoNativeCodec, NonFiniteNumbersNeverFailASave) {
    NativeDocumentResult doc;
    doc.ResolutionPpi = std::numeric_limits<float>::infinity();
    auto layer = Layer::NewTransparent("n", 1, 1);
    layer->OffsetX = std::numeric_limits<float>::quiet_NaN();
    layer->Styles = {BevelEmbossStyle{}};
    std::get<BevelEmbossStyle>(layer->Styles[0]).TexturePhase = {std::numeric_limits<float>::quiet_NaN(), 1};
    doc.Layers.push_back(layer);
    const std::vector<uint8_t> file = EncodeNativeDocument(doc);
    // Infinity is stored as a string, since a bare word would not be JSON.
    EXPECT_NE(MetadataOf(file).find(R"("resolution_ppi":"Infinity")"), std::string::npos);
    const NativeDocumentResult read = LoadNativeDocument(file);
    EXPECT_TRUE(std::isinf(read.ResolutionPpi));
    EXPECT_TRUE(std::isnan(read.Layers[0]->OffsetX));
    // In this point NaN comes back as 0, while the layer's offset keeps its NaN. The save goes
    // through in both cases, but the value is kept in one of them only.
    EXPECT_EQ(std::get<BevelEmbossStyle>(read.Layers[0]->Styles[0]).TexturePhase, (PointF{0, 1}));
}

// Records what the codec asks of the SVG subsystem.
class FakeSvgIdentity final : public ISvgSceneIdentity {
public:
    // Puts one x into the identity for each character of the scene, so the result shows what was
    // passed in: <svg/> has six characters and gives xxxxxx. A scene with "bad" in it gives no
    // identity.
    std::optional<std::string> CaptureIdentityFromMarkup(std::string_view scene) const override {
        if (scene.find("bad") != std::string_view::npos) return std::nullopt;
        return R"({"schema_version":1,"node_ids":[],"from":")" + std::string(scene.size(), 'x') + "\"}";
    }
    // Marks the scene, so that a test can see that the restore took place. An identity with "fail"
    // in it throws, which plays the part of a refusal.
    std::optional<std::string> Restore(std::string_view scene, std::string_view identity) const override {
        if (identity.find("fail") != std::string_view::npos) throw FormatError("bad identity");
        return std::string(scene) + "<!--restored-->";
    }
};

TEST(ZamoNativeCodec, SvgSceneIdentityTravelsAsItsText) {
    SvgShape stored;
    stored.ShapeId = *Guid::Parse("11111111-2222-3333-4444-555555555555");
    stored.Scene = "<svg/>";
    // The odd spaces would not survive a parse and a rewrite, so they show whether the text is
    // carried over as it is.
    stored.SceneIdentity = "{ \"schema_version\" : 1 ,\"node_ids\":[] }";
    // Three cases share one layer: the first shape has an identity, this one a scene without an
    // identity, and the next an identity but an empty scene. Each needs its own id, because
    // identities are stored under the id of their shape.
    SvgShape captured = stored;
    captured.ShapeId = *Guid::Parse("aaaaaaaa-2222-3333-4444-555555555555");
    captured.SceneIdentity.reset();
    SvgShape flat = stored;
    flat.ShapeId = Guid::NewGuid();
    flat.Scene = "";
    NativeDocumentResult doc;
    auto layer = Layer::NewVector("svg", 1, 1);
    layer->Data = VectorData{{stored, captured, flat}, false};
    doc.Layers.push_back(layer);

    // Without the SVG subsystem the stored text is embedded as it is.
    std::vector<uint8_t> file = EncodeNativeDocument(doc);
    const std::string meta = MetadataOf(file);
    // The closing braces are part of the expected text: the map ends after the first shape, so
    // neither of the other two has an entry.
    EXPECT_NE(meta.find(R"("svg_scene_identity":{"11111111-2222-3333-4444-555555555555":{ "schema_version" : 1 ,)"
                        R"("node_ids":[] }})"),
              std::string::npos)
        << meta;
    NativeDocumentResult read = LoadNativeDocument(file);
    auto shapes = std::get<VectorData>(read.Layers[0]->Data).Shapes;
    EXPECT_EQ(std::get<SvgShape>(shapes[0]).SceneIdentity, stored.SceneIdentity);
    EXPECT_EQ(std::get<SvgShape>(shapes[0]).Scene, "<svg/>");
    EXPECT_FALSE(std::get<SvgShape>(shapes[1]).SceneIdentity);

    // With it, missing identities are captured and scenes restored.
    FakeSvgIdentity svg;
    // The options hold the address of svg, which therefore has to outlive the calls that use them.
    NativeCodecOptions options{&svg};
    file = EncodeNativeDocument(doc, options);
    read = LoadNativeDocument(file, options);
    shapes = std::get<VectorData>(read.Layers[0]->Data).Shapes;
    // The restore changed the scene of the loaded shape. The shape in the document that was saved
    // is not affected.
    EXPECT_EQ(std::get<SvgShape>(shapes[0]).Scene, "<svg/><!--restored-->");
    EXPECT_EQ(std::get<SvgShape>(shapes[1]).SceneIdentity, R"({"schema_version":1,"node_ids":[],"from":"xxxxxx"})");

    // An identity that is not an object, or that the restore refuses, leaves the shape as read.
    const std::string id = stored.ShapeId.ToString();
    // The shape list is a string inside the metadata. The raw literal passes the escapes on
    // unchanged, so that the parser of the metadata is what turns them into quotes and angle
    // brackets.
    const std::string shapeJson = R"([{\u0022$type\u0022:\u0022SvgShape\u0022,\u0022shape_id\u0022:\u0022)" + id +
                                  R"(\u0022,\u0022scene\u0022:\u0022\u003Csvg/\u003E\u0022}])";
    // The first map has text where an object belongs. The second has an object, which reaches the
    // restore and makes it throw a FormatError; the load has to catch that and go on with the
    // scene as read.
    for (const std::string& map : {R"({")" + id + R"(":"text"})", R"({")" + id + R"(":{"fail":1}})"}) {
        read = LoadNativeDocument(Container(Meta(R"({"data":"Vector","vector_shapes":")" + shapeJson +
                                                 R"(","svg_scene_identity":)" + map + "}")),
                                  options);
        const auto& shape = std::get<SvgShape>(std::get<VectorData>(read.Layers[0]->Data).Shapes.at(0));
        EXPECT_EQ(shape.Scene, "<svg/>") << map;
        EXPECT_FALSE(shape.SceneIdentity) << map;
    }
}

TEST(ZamoNativeCodec, MutatedFilesLoadOrFailCleanly) {
    // A small document with every kind of record and blob; each mutation
    // must load or fail with one of the codec's errors, and never read or
    // allocate past what the file holds.
    auto doc = RichDocument();
    // Layers are cut to 4 x 3 at most, which keeps 3000 loads quick, and their buffers are cut to
    // match. Layers that are smaller already, such as the group with no size, stay as they are.
    for (auto& layer : doc->Layers) {
        layer->Width = std::min<uint32_t>(layer->Width, 4);
        layer->Height = std::min<uint32_t>(layer->Height, 3);
        layer->Pixels.resize(size_t{layer->Width} * layer->Height * 4);
        if (layer->Heightmap) layer->Heightmap->resize(size_t{layer->Width} * layer->Height);
        if (layer->WetnessMap) layer->WetnessMap->resize(size_t{layer->Width} * layer->Height);
    }
    const std::vector<uint8_t> file = EncodeNativeDocument(FromDocument(*doc));
    // The unchanged file has to load, or the failures below could not be put down to the edits.
    ASSERT_NO_THROW(LoadNativeDocument(file));
    uint32_t state = 12345;
    // A linear congruential generator with a fixed start, so it draws the same numbers on each
    // run. The low bits of such a generator repeat after a short time, which is why the lowest
    // eight are dropped.
    auto next = [&] {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    };
    int loaded = 0;
    for (int round = 0; round < 3000; ++round) {
        std::vector<uint8_t> mutated = file;
        const int edits = 1 + static_cast<int>(next() % 4);
        for (int e = 0; e < edits; ++e) {
            // The position is drawn from the present length, as an earlier edit may have made the
            // file longer or shorter.
            const size_t at = next() % mutated.size();
            // Four sorts of edit: flip one bit, overwrite with a character that means something in
            // JSON, cut the file off, or insert a byte, which shifts what follows. The string has
            // 14 characters, so the remainder by 14 never picks its terminating zero.
            switch (next() % 4) {
                case 0: mutated[at] ^= static_cast<uint8_t>(1u << (next() % 8)); break;
                case 1: mutated[at] = static_cast<uint8_t>("0123456789-\"{}"[next() % 14]); break;
                case 2: mutated.resize(at); break;
                default:
                    mutated.insert(mutated.begin() + static_cast<ptrdiff_t>(at), static_cast<uint8_t>(next()));
                    break;
            }
            // A cut at position 0 leaves nothing, and the next edit would then divide by a length
            // of zero.
            if (mutated.empty()) mutated.push_back(0);
        }
        try {
            // An exception other than the four types below is not caught and fails the test.
            LoadNativeDocument(mutated);
            ++loaded;
        } catch (const ZamoException&) {
        } catch (const JsonError&) {
        } catch (const FormatError&) {
        } catch (const NotSupportedError&) {}
    }
    // If no mutated file had loaded, the rounds would have tried nothing but the refusals.
    EXPECT_GT(loaded, 0);
}

// Compressed a few chunks at a time, the streams come out whole, in order and
// the same as compressed all at once: empty, shorter than one chunk, exactly
// one and several with a short last one, and noise, which deflate cannot
// shrink. No stream is longer than the size reserved for it.
TEST(ZamoNativeCodec, BlobsCompressedInWindowsAreTheSameStreams) {
    constexpr size_t MiB = size_t{1} << 20;
    // A chunk is 1 MiB here. Three and a half make three full chunks and a half one, and the last
    // input ends in a chunk of five bytes.
    std::vector<std::vector<uint8_t>> inputs{{},
                                             std::vector<uint8_t>(10, 7),
                                             std::vector<uint8_t>(MiB),
                                             std::vector<uint8_t>(3 * MiB + MiB / 2),
                                             std::vector<uint8_t>(2 * MiB + 5)};
    uint32_t state = 12345;
    for (size_t k = 0; k < inputs.size(); ++k)
        for (size_t i = 0; i < inputs[k].size(); ++i) {
            state = state * 1664525u + 1013904223u;
            // The last input is noise throughout. The others alternate in each 4096 bytes between
            // 2048 that change once in 64 bytes and 2048 of noise, so a chunk has parts that
            // shrink and parts that do not.
            const bool noise = k == inputs.size() - 1 || i % 4096 >= 2048;
            inputs[k][i] = static_cast<uint8_t>(noise ? state >> 24 : i / 64);
        }
    // The spans point into the inputs, which must not be resized or destroyed while they are in
    // use.
    const std::vector<std::span<const uint8_t>> spans(inputs.begin(), inputs.end());
    const std::vector<NativeBlobs::CompressedBlob> whole = NativeBlobs::CompressAll(spans);
    for (size_t i = 0; i < inputs.size(); ++i)
        EXPECT_LE(whole[i].Size(), NativeBlobs::MaxCompressedSize(inputs[i].size())) << i;
    // The longest input has four chunks, so the windows are a single chunk, part of that input and
    // more than the whole of it.
    for (const size_t window : {size_t{1}, size_t{2}, size_t{5}}) {
        std::vector<std::vector<uint8_t>> streams(inputs.size());
        size_t lastInput = 0;
        NativeBlobs::CompressInOrder(spans, window, [&](size_t input, std::vector<uint8_t> part) {
            // The input number may stay the same or grow but never go back. That is what lets a
            // caller append each part as it comes and still get whole streams, one after the
            // other.
            EXPECT_GE(input, lastInput) << window;
            lastInput = input;
            streams[input].insert(streams[input].end(), part.begin(), part.end());
        });
        for (size_t i = 0; i < inputs.size(); ++i) {
            EXPECT_EQ(streams[i], whole[i].Joined()) << i << " window " << window;
            // Equal streams alone could be equally wrong, so each is also inflated and compared
            // with its input.
            EXPECT_EQ(NativeBlobs::Inflate(streams[i], inputs[i].size()), inputs[i]) << i;
        }
    }
}

TEST(ZamoNativeCodec, SavesReplaceTheFileOnlyWhenComplete) {
    test::TempDir dir;
    const auto path = dir.Path() / "doc.zamo";
    const auto doc = RichDocument();
    NativeDocumentResult saved = FromDocument(*doc);
    saved.Preview = NativePreview{{1, 2, 3, 4, 5}, 3, 2};
    SaveNativeDocument(saved, path);
    const std::vector<uint8_t> before = ReadFileBytes(path, 1u << 30);
    // The blobs waited in an unnamed file beside it; the bytes are those of
    // the file encoded in memory.
    EXPECT_EQ(before, EncodeNativeDocument(saved));
    const NativeDocumentResult loaded = LoadNativeDocument(path);
    EXPECT_EQ(loaded.Layers.size(), doc->Layers.size());

    NativeDocumentResult broken = FromDocument(*doc);
    // The null layer stands last, behind layers that can be written. The failed save must leave
    // neither a shorter file nor a mixture of old and new under the path.
    broken.Layers.push_back(nullptr);
    EXPECT_THROW(SaveNativeDocument(broken, path), ArgumentNullError);
    EXPECT_EQ(ReadFileBytes(path, 1u << 30), before);
    // A single directory entry means that neither the good save nor the failed one left another
    // file beside the document.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), std::filesystem::directory_iterator()), 1);

    // A blank path is reported as a wrong argument, with the name of the parameter, and not as a
    // file that could not be found.
    for (const char* blank : {"", "  \t"}) {
        try {
            LoadNativeDocument(std::filesystem::path(blank));
            ADD_FAILURE();
        } catch (const ArgumentError& e) {
            EXPECT_EQ(e.Message(), "ZAMO path must not be null or whitespace.");
            EXPECT_EQ(e.ParamName(), "path");
        }
    }
    EXPECT_THROW(LoadNativeDocument(dir.Path() / "missing.zamo"), FileNotFoundError);
}

}  // namespace
}  // namespace zamo
