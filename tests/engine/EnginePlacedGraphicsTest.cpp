/*
 * Checks the life of a placed graphic, a layer that keeps its source file, or a link to it, beside
 * the pixels drawn from it. The sources are small PNGs made in memory, placed from bytes or from a
 * scratch folder, then replaced, converted, rasterised, merged or saved and loaded again. A
 * placement's quad says where the source lies on the canvas, and a replacement is drawn into that
 * quad, so the quad has to follow each edit that moves the pixels. Refusals are told apart by
 * status, and undo has to bring placement, source and pixels back together.
 */
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/ByteOrder.h"
#include "engine/EngineFileTestSupport.h"
#include "engine/EngineTestAccess.h"
#include "engine/EngineTestSupport.h"
#include "io/ImageCodecs.h"
#include "io/png/PngCodec.h"

namespace zamo {
namespace {

Bytes Png(int32_t width, int32_t height, const Bytes& rgba) {
    return PngCodec::EncodeWithOptions(rgba, width, height, nullptr);
}

// A 4 x 3 source whose every pixel differs.
const Bytes SmallSource = Gradient(4, 3);
// Has to stay below SmallSource: globals of one source file are initialised in the order they are
// written, and this one encodes the other's pixels.
const Bytes SmallPng = Png(4, 3, SmallSource);

// New layers land at the end of the list, so this is the graphic placed last. The tests call it
// again after an undo instead of keeping the earlier reference.
const Layer& Top(const Engine& engine) { return *engine.GetDocument().Layers.back(); }

// Flattens the quad to x, y pairs running from the top left through the top right and bottom right
// to the bottom left, so one array comparison covers all four corners. The corners are the
// source's own: on a turned graphic TopLeft need not be the leftmost or highest point.
std::array<double, 8> Corners(const PlacedGraphicQuad& q) {
    return {q.TopLeft.X,     q.TopLeft.Y,     q.TopRight.X,   q.TopRight.Y,
            q.BottomRight.X, q.BottomRight.Y, q.BottomLeft.X, q.BottomLeft.Y};
}

TEST(EnginePlacedGraphicsTest, APlacedSourceKeepsItsPixelSizeAtTheCanvasOrigin) {
    Engine engine("Doc", 800, 600, false);
    const auto events = Listen(engine);
    // Larger than the 800 x 600 canvas on both axes, so a source shrunk to fit or centred on the
    // canvas would show in the size, the offsets or the quad.
    const Bytes big = Png(3000, 2000, Bytes(size_t{3000} * 2000 * 4, 200));
    ASSERT_EQ(engine.PlacedGraphics().PlaceEmbeddedSmartObjectFromBytes(big, "photo.png"),
              PlacedGraphicPlaceStatus::Placed);
    const Layer& layer = Top(engine);
    EXPECT_EQ(layer.Name, "photo");
    EXPECT_EQ((std::array{layer.Width, layer.Height}), (std::array{3000u, 2000u}));
    EXPECT_EQ((std::array{layer.OffsetX, layer.OffsetY}), (std::array{0.0f, 0.0f}));
    ASSERT_TRUE(layer.PlacedGraphicPlacement);
    EXPECT_EQ(Corners(layer.PlacedGraphicPlacement->Quad), (std::array<double, 8>{0, 0, 3000, 0, 3000, 2000, 0, 2000}));
    EXPECT_EQ(layer.PlacedGraphicPlacement->SourceId.size(), 36u);
    ASSERT_TRUE(layer.PlacedGraphicSource);
    // An embedded graphic keeps the file's bytes exactly as they were given, not a new encoding of
    // the decoded pixels.
    EXPECT_EQ(layer.PlacedGraphicSource->Data, big);
    EXPECT_EQ(layer.PlacedGraphicSource->LinkPath, "");
    EXPECT_EQ(engine.GetDocument().History.EntryCount(), 1);
    EXPECT_EQ(engine.GetDocument().History.EntryDescription(0), "Place Embedded");
    EXPECT_EQ(events->Names().back(), "layer_added");

    // An unscaled quad gives the source's own pixels.
    Engine small("Doc", 10, 10, false);
    ASSERT_EQ(small.PlacedGraphics().PlaceEmbeddedSmartObjectFromBytes(SmallPng, "small.png"),
              PlacedGraphicPlaceStatus::Placed);
    EXPECT_EQ(Top(small).Pixels, SmallSource);
    small.History().Undo();
    EXPECT_EQ(small.GetDocument().Layers.size(), 1u);
}

TEST(EnginePlacedGraphicsTest, SourcesThatCannotBeDrawnAreRefusedWithoutAnEntry) {
    Bytes hugePng = SmallPng;  // the header claims 100000 x 100000 pixels
    // In a PNG the 8 signature bytes, the 4-byte chunk length and the 4-byte chunk type come
    // before the header's data, so the big-endian width is at byte 16 and the height at byte 20.
    // As RGBA the claimed picture would take 40,000,000,000 bytes, so it has to be refused, not
    // allocated.
    StoreU32BE(hugePng.data() + 16, 100000);
    StoreU32BE(hugePng.data() + 20, 100000);
    // The signature and the whole header chunk take 8 + 25 = 33 bytes, so the size can still be
    // read but the next chunk is cut off after 7 bytes.
    const Bytes truncated(SmallPng.begin(), SmallPng.begin() + 40);
    // Files that end partway through their pixels: the decoders give the
    // rows that arrived, which must not be placed as if they were the image.
    const Bytes photo = Gradient(64, 64);
    const Bytes fullPng = Png(64, 64, photo);
    const Bytes fullJpeg = ImageCodecs::EncodeByExtension(photo, 64, 64, "jpg", nullptr);
    const Bytes endedPng(fullPng.begin(), fullPng.begin() + fullPng.size() / 2);
    const Bytes endedJpeg(fullJpeg.begin(), fullJpeg.begin() + fullJpeg.size() / 2);
    struct Case {
        std::string name;
        Bytes bytes;
        PlacedGraphicPlaceStatus status;
    };
    // UnsupportedSource means the leading bytes name no kind that can be placed, DecodeFailed that
    // the kind was known but the content could not be drawn. The two Photoshop cases differ in the
    // version after the signature: 2 is the large format and is refused by kind, 1 is an ordinary
    // PSD and fails only when it is decoded.
    const Case cases[] = {
        {"empty", {}, PlacedGraphicPlaceStatus::EmptySource},
        {"psb", {'8', 'B', 'P', 'S', 0, 2, 0, 0, 0, 0}, PlacedGraphicPlaceStatus::UnsupportedSource},
        {"pdf", {'%', 'P', 'D', 'F', '-', '1', '.', '4'}, PlacedGraphicPlaceStatus::UnsupportedSource},
        {"unknown", {1, 2, 3, 4, 5}, PlacedGraphicPlaceStatus::UnsupportedSource},
        {"truncated png", truncated, PlacedGraphicPlaceStatus::DecodeFailed},
        {"png ending in its pixels", endedPng, PlacedGraphicPlaceStatus::DecodeFailed},
        {"jpeg ending in its scan", endedJpeg, PlacedGraphicPlaceStatus::DecodeFailed},
        {"png claiming 100000 squared", hugePng, PlacedGraphicPlaceStatus::DecodeFailed},
        {"damaged psd", {'8', 'B', 'P', 'S', 0, 1, 0, 0, 0, 0}, PlacedGraphicPlaceStatus::DecodeFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine engine("Doc", 8, 8, false);
        const EngineState before = EngineState::Of(engine);
        // Each case is called x.png, so the status has to come from the bytes: the PDF is
        // unsupported in spite of its extension.
        EXPECT_EQ(engine.PlacedGraphics().PlaceEmbeddedSmartObjectFromBytes(c.bytes, "x.png"), c.status);
        EXPECT_EQ(EngineState::Of(engine), before);
    }
}

TEST(EnginePlacedGraphicsTest, ALinkedSourceIsReadFromARegularFileOnly) {
    ScratchFolder folder;
    WriteFile(folder / "logo.png", SmallPng);
    // A folder with an image's name exists, so it is told apart from a missing file:
    // UnreadableSource, not MissingLinkTarget.
    std::filesystem::create_directory(folder / "folder.png");
    Engine engine("Doc", 8, 8, false);
    EXPECT_EQ(engine.PlacedGraphics().PlaceLinkedSmartObjectFromFile(""), PlacedGraphicPlaceStatus::MissingLinkTarget);
    EXPECT_EQ(engine.PlacedGraphics().PlaceLinkedSmartObjectFromFile("  "),
              PlacedGraphicPlaceStatus::MissingLinkTarget);
    EXPECT_EQ(engine.PlacedGraphics().PlaceLinkedSmartObjectFromFile(folder / "gone.png"),
              PlacedGraphicPlaceStatus::MissingLinkTarget);
    EXPECT_EQ(engine.PlacedGraphics().PlaceLinkedSmartObjectFromFile(folder / "folder.png"),
              PlacedGraphicPlaceStatus::UnreadableSource);
    // A device that gives zeros without end. It has to be refused for not being a regular file,
    // since reading it to its end would never finish.
    EXPECT_EQ(engine.PlacedGraphics().PlaceLinkedSmartObjectFromFile("/dev/zero"),
              PlacedGraphicPlaceStatus::UnreadableSource);
    EXPECT_EQ(engine.GetDocument().History.EntryCount(), 0);

    ASSERT_EQ(engine.PlacedGraphics().PlaceLinkedSmartObjectFromFile(folder / "logo.png"),
              PlacedGraphicPlaceStatus::Placed);
    const uint64_t id = Top(engine).Id;
    EXPECT_EQ(engine.GetDocument().History.EntryDescription(0), "Place Linked");
    EXPECT_EQ(Top(engine).Pixels, SmallSource);
    // A linked graphic draws its pixels when it is placed but keeps only the path; the file's
    // bytes are not stored in the document.
    EXPECT_TRUE(Top(engine).PlacedGraphicSource->Data.empty());
    EXPECT_EQ(engine.PlacedGraphics().TryGetPlacedGraphicLinkTarget(id), (folder / "logo.png").string());
    EXPECT_FALSE(engine.PlacedGraphics().TryGetPlacedGraphicLinkNote(id));
    // The note is worked out when it is asked for: the same call gave none while the file was
    // there and names the layer and the path once it is gone. The link target itself does not
    // depend on the file.
    std::filesystem::remove(folder / "logo.png");
    EXPECT_EQ(engine.PlacedGraphics().TryGetPlacedGraphicLinkNote(id),
              "psd.smartobject.link-missing:logo (" + (folder / "logo.png").string() + ")");
}

TEST(EnginePlacedGraphicsTest, NamesComeFromTheFileAndTheLayer) {
    // Blanks around the name are cut, then the last extension alone, so archive.tar.gz keeps its
    // .tar. A name that is nothing but an extension stays whole, as cutting it would leave an
    // empty name, and a blank one gets the default.
    const std::pair<std::string, std::string> layerNames[] = {
        {"photo.png", "photo"}, {"  photo.jpeg  ", "photo"}, {".png", ".png"},
        {"", "Smart Object"},   {"   ", "Smart Object"},     {"archive.tar.gz", "archive.tar"},
    };
    for (const auto& [file, name] : layerNames)
        EXPECT_EQ(EnginePlacedGraphics::PlacedGraphicLayerName(file), name) << file;
    // The other way round, from layer to file: the slash becomes an underscore so that the layer's
    // name cannot read as a folder, and a blank name falls back to layer.png.
    const std::pair<std::string, std::string> sourceNames[] = {
        {"a/b", "a_b.png"}, {"", "layer.png"}, {"  ", "layer.png"}, {" Sky ", "Sky.png"}};
    for (const auto& [layer, file] : sourceNames)
        EXPECT_EQ(EnginePlacedGraphics::PlacedGraphicSourceFileName(layer), file) << layer;
}

TEST(EnginePlacedGraphicsTest, ARasterLayerConvertsIntoItsOwnPngSource) {
    Engine engine("Doc", 4, 3, false);
    Document& doc = EngineTestAccess::Doc(engine);
    const uint64_t id = engine.Clipboard().AddLayerFromPixels("a/b", SmallSource, 4, 3, 0, 0);
    const uint64_t vectorId = engine.LayerList().AddVectorLayer("Shapes");
    const int32_t entries = doc.History.EntryCount();

    EXPECT_EQ(engine.PlacedGraphics().ConvertLayerToSmartObject(999), PlacedGraphicConvertStatus::MissingLayer);
    EXPECT_EQ(engine.PlacedGraphics().ConvertLayerToSmartObject(vectorId), PlacedGraphicConvertStatus::NotRasterLayer);
    // The flag is set directly, not through LockLayer, which would add an entry of its own and
    // upset the count compared after the refusals.
    doc.GetLayerByIdMut(id)->Locked = true;
    EXPECT_EQ(engine.PlacedGraphics().ConvertLayerToSmartObject(id), PlacedGraphicConvertStatus::Locked);
    doc.GetLayerByIdMut(id)->Locked = false;
    EXPECT_EQ(doc.History.EntryCount(), entries);

    ASSERT_EQ(engine.PlacedGraphics().ConvertLayerToSmartObject(id), PlacedGraphicConvertStatus::Converted);
    // The second call finds the placement the first one made, so converting twice does not wrap
    // the layer in another source.
    EXPECT_EQ(engine.PlacedGraphics().ConvertLayerToSmartObject(id), PlacedGraphicConvertStatus::AlreadyPlacedGraphic);
    const Layer& layer = *doc.GetLayerById(id);
    EXPECT_EQ(layer.Pixels, SmallSource);
    EXPECT_EQ(Corners(layer.PlacedGraphicPlacement->Quad), (std::array<double, 8>{0, 0, 4, 0, 4, 3, 0, 3}));
    const std::optional<PlacedGraphicSource> source = engine.PlacedGraphics().TryGetPlacedGraphicSource(id);
    ASSERT_TRUE(source);
    EXPECT_EQ(source->FileName, "a_b.png");
    EXPECT_EQ(source->Kind, PlacedGraphicSourceKind::Png);
    // PNG loses nothing, so the source made from the layer has to decode to the very pixels the
    // layer had.
    EXPECT_EQ(ImageCodecs::LoadRgba(source->Data, "png").Rgba, SmallSource);
    EXPECT_TRUE(doc.Modified);

    // Placement and source come and go as a pair: the undo leaves neither, and the redo brings the
    // source back without another conversion.
    engine.History().Undo();
    EXPECT_FALSE(doc.GetLayerById(id)->PlacedGraphicPlacement);
    EXPECT_FALSE(engine.PlacedGraphics().TryGetPlacedGraphicSource(id));
    engine.History().Redo();
    EXPECT_TRUE(engine.PlacedGraphics().TryGetPlacedGraphicSource(id));
}

// An opaque source of one colour.
Bytes SolidPng(int32_t width, int32_t height, std::array<uint8_t, 4> colour) {
    Bytes rgba(static_cast<size_t>(width) * height * 4);
    for (size_t i = 0; i < rgba.size(); i += 4) std::copy(colour.begin(), colour.end(), rgba.begin() + i);
    return Png(width, height, rgba);
}

TEST(EnginePlacedGraphicsTest, ReplacingTheSourceDrawsItIntoTheSameQuadAndUndoes) {
    ScratchFolder folder;
    WriteFile(folder / "logo.png", SmallPng);
    // Twice the logo's size in its proportions: it fills the same quad.
    const Bytes red = SolidPng(8, 6, {255, 0, 0, 255});
    for (const bool keepLink : {true, false}) {
        SCOPED_TRACE(keepLink);
        Engine engine("Doc", 8, 8, false);
        ASSERT_EQ(engine.PlacedGraphics().PlaceLinkedSmartObjectFromFile(folder / "logo.png"),
                  PlacedGraphicPlaceStatus::Placed);
        const Layer& layer = Top(engine);
        const uint64_t id = layer.Id;
        // Both are copied, not referenced, because the replacement rewrites these fields on the
        // layer and the old values are needed after it and again after the undo.
        const auto beforePlacement = *layer.PlacedGraphicPlacement;
        const auto beforeBinding = *layer.PlacedGraphicSource;

        // Bytes of no known kind are refused first, and the replacement that follows has to find
        // the layer as it was.
        EXPECT_EQ(engine.PlacedGraphics().ReplacePlacedGraphicContentsCore(id, Bytes{1, 2, 3}, "x", "Replace Contents",
                                                                           keepLink),
                  PlacedGraphicReplaceStatus::UnsupportedSource);
        ASSERT_EQ(
            engine.PlacedGraphics().ReplacePlacedGraphicContentsCore(id, red, "red.png", "Replace Contents", keepLink),
            PlacedGraphicReplaceStatus::Replaced);
        // The layer keeps the 4 x 3 size of its quad although the new source is 8 x 6: the source
        // is scaled to the quad, not the quad to the source.
        EXPECT_EQ((std::array{layer.Width, layer.Height}), (std::array{4u, 3u}));
        for (size_t i = 0; i < layer.Pixels.size(); i += 4)
            EXPECT_EQ((std::array{layer.Pixels[i], layer.Pixels[i + 1], layer.Pixels[i + 3]}),
                      (std::array<uint8_t, 3>{255, 0, 255}));
        EXPECT_NE(layer.PlacedGraphicPlacement->SourceId, beforePlacement.SourceId);
        // The placement's Width is the source's own width in pixels, here 8, not the 4 pixels it
        // is drawn across; the undo has to bring back 4.
        EXPECT_EQ(layer.PlacedGraphicPlacement->Width, 8);
        EXPECT_EQ(Corners(layer.PlacedGraphicPlacement->Quad), Corners(beforePlacement.Quad));
        EXPECT_EQ(layer.PlacedGraphicSource->FileName, "red.png");
        // With keepLink the layer still points at the old path and stores no bytes; without it the
        // link is dropped and the new bytes are embedded. The file name is the new one either way.
        EXPECT_EQ(layer.PlacedGraphicSource->LinkPath, keepLink ? beforeBinding.LinkPath : "");
        EXPECT_EQ(layer.PlacedGraphicSource->Data, keepLink ? Bytes{} : red);

        engine.History().Undo();
        const Layer& undone = Top(engine);
        EXPECT_EQ(undone.Pixels, SmallSource);
        EXPECT_EQ(undone.PlacedGraphicPlacement->SourceId, beforePlacement.SourceId);
        EXPECT_EQ(undone.PlacedGraphicPlacement->Width, 4);
        EXPECT_EQ(undone.PlacedGraphicSource->FileName, beforeBinding.FileName);
        EXPECT_EQ(undone.PlacedGraphicSource->LinkPath, beforeBinding.LinkPath);
    }
}

// Opaque extent of the layer's pixels on the canvas (left, top, width,
// height): columns and rows holding a pixel at least half covered.
std::array<int, 4> OpaqueExtent(const Layer& layer) {
    // These values let the first covered pixel set all four bounds. A caller needs a layer with at
    // least one such pixel, as otherwise they go into the result as they stand.
    int x0 = INT32_MAX, y0 = INT32_MAX, x1 = -1, y1 = -1;
    for (uint32_t y = 0; y < layer.Height; ++y)
        for (uint32_t x = 0; x < layer.Width; ++x)
            if (layer.Pixels[(static_cast<size_t>(y) * layer.Width + x) * 4 + 3] >= 128) {
                // The explicit int is needed because x and y are unsigned while the bounds are
                // signed, and std::min and std::max take one type for both.
                x0 = std::min<int>(x0, x), y0 = std::min<int>(y0, y);
                x1 = std::max<int>(x1, x), y1 = std::max<int>(y1, y);
            }
    // The bounds include their last column and row, hence the + 1: columns 3 to 10 are 10 - 3 + 1
    // = 8 wide. The cast cuts the fraction off an offset, so 12.7 counts as 12.
    return std::array<int, 4>{x0 + static_cast<int>(layer.OffsetX), y0 + static_cast<int>(layer.OffsetY), x1 - x0 + 1,
                              y1 - y0 + 1};
}

// A new source of other proportions keeps its own: fitted into the old box
// and centred there, the box's turn kept, not stretched to fill it.
TEST(EnginePlacedGraphicsTest, ReplacingWithOtherProportionsFitsAndCentresTheNewSource) {
    Engine engine("Doc", 64, 64, false);
    ASSERT_EQ(
        engine.PlacedGraphics().PlaceEmbeddedSmartObjectFromBytes(SolidPng(40, 40, {0, 0, 255, 255}), "square.png"),
        PlacedGraphicPlaceStatus::Placed);
    const uint64_t id = Top(engine).Id;
    // A 20 x 10 source in a 40 x 40 box can grow by 40 / 20 = 2 across and 40 / 10 = 4 down. The
    // smaller factor wins and gives 40 x 20; the 20 rows left over are split, so it starts at y =
    // 10.
    ASSERT_EQ(engine.PlacedGraphics().ReplacePlacedGraphicContentsCore(id, SolidPng(20, 10, {255, 0, 0, 255}),
                                                                       "wide.png", "Replace Contents", false),
              PlacedGraphicReplaceStatus::Replaced);
    const Layer& layer = Top(engine);
    EXPECT_EQ(OpaqueExtent(layer), (std::array{0, 10, 40, 20})) << "2:1, centred in the 40 x 40 box";
    EXPECT_EQ(Corners(layer.PlacedGraphicPlacement->Quad), (std::array<double, 8>{0, 10, 40, 10, 40, 30, 0, 30}));
    // Canvas point (20, 20) is used as a layer index with no offset taken off, which holds while
    // the layer's pixels begin at the canvas origin. The clear pixel checked in row 2 lies above
    // the drawn rows, so the layer still has rows there.
    const uint8_t* middle = &layer.Pixels[(static_cast<size_t>(20) * layer.Width + 20) * 4];
    EXPECT_EQ((std::array{middle[0], middle[2], middle[3]}), (std::array<uint8_t, 3>{255, 0, 255}));
    EXPECT_EQ(layer.Pixels[(static_cast<size_t>(2) * layer.Width + 20) * 4 + 3], 0) << "the box above stays clear";

    // A turned box keeps its turn: a tall source in a quad turned a quarter
    // lies across it, as wide as the box is tall.
    PlacedGraphicPlacement turned = *layer.PlacedGraphicPlacement;
    // Size and quad are set to a 40 x 40 source turned a quarter clockwise: its top edge runs down
    // the right side of the box, from (40, 0) to (40, 40). The 10 x 20 source doubles to 20 along
    // that edge and 40 across it, so on the canvas it is 40 wide and 20 high, starting at y = 10.
    turned.Width = turned.Height = 40;
    turned.Quad = {{40, 0}, {40, 40}, {0, 40}, {0, 0}};
    EngineTestAccess::Doc(engine).GetLayerByIdMut(id)->PlacedGraphicPlacement = turned;
    ASSERT_EQ(engine.PlacedGraphics().ReplacePlacedGraphicContentsCore(id, SolidPng(10, 20, {0, 255, 0, 255}),
                                                                       "tall.png", "Replace Contents", false),
              PlacedGraphicReplaceStatus::Replaced);
    EXPECT_EQ(OpaqueExtent(Top(engine)), (std::array{0, 10, 40, 20}));
}

// A new source of the same proportions lands where the layer shows the old
// one, after every edit that moves, resizes, turns or transforms the layer:
// the placement goes with the pixels (before, a move, a crop or a resize
// left it behind and the new source was drawn where the layer had been,
// even beside its pixels).
TEST(EnginePlacedGraphicsTest, ANewSourceLandsWhereTheLayerShowsItsSourceAfterItMoved) {
    struct Case {
        const char* What;
        std::function<void(Engine&, uint64_t)> Edit;
    };
    // Does what a drag does: the layer's offset is already changed when the commit is told the old
    // and the new position. The commit therefore has to carry the placement along, as nothing
    // before it touched the quad.
    const auto drag = [](Engine& engine, uint64_t id) {
        Layer& layer = *EngineTestAccess::Doc(engine).GetLayerByIdMut(id);
        const float x = layer.OffsetX, y = layer.OffsetY;
        layer.OffsetX += 5, layer.OffsetY += 9;
        engine.Transforms().CommitLayerMove(id, "Move", x, y, x + 5, y + 9);
    };
    // Each edit starts from a layer already moved to (8, 6), which is why the first one is empty.
    // The cases with an undo check that the quad returns together with the pixels and does not
    // stay where the edit had put it.
    const std::vector<Case> cases = {
        {"moved", [](Engine&, uint64_t) {}},
        {"dragged", drag},
        {"dragged and undone", [&](Engine& e, uint64_t id) { drag(e, id), e.History().Undo(); }},
        {"cropped", [](Engine& e, uint64_t) { e.Geometry().Crop(4, 2, 40, 40); }},
        {"on a larger canvas", [](Engine& e, uint64_t) { e.Geometry().ResizeCanvasAnchored(80, 70, 0, 0, true); }},
        {"image doubled", [](Engine& e, uint64_t) { e.Geometry().ResizeImage(128, 128); }},
        {"image doubled and undone",
         [](Engine& e, uint64_t) { e.Geometry().ResizeImage(128, 128), e.History().Undo(); }},
        {"canvas turned", [](Engine& e, uint64_t) { e.Geometry().RotateDocument90Cw(); }},
        {"canvas flipped", [](Engine& e, uint64_t) { e.Geometry().FlipDocumentVertical(); }},
        {"straightened", [](Engine& e, uint64_t) { e.Geometry().Straighten(12); }},
        {"scaled",
         [](Engine& e, uint64_t id) { e.Transforms().TransformLayer(id, "Scale", {}, 3, 2, 1.5f, 0.5f, 0, 8, 6); }},
        {"turned",
         [](Engine& e, uint64_t id) { e.Transforms().TransformLayer(id, "Rotate", {}, 0, 0, 1, 1, 0.6f, 20, 12); }},
        {"turned and undone",
         [](Engine& e, uint64_t id) {
             e.Transforms().TransformLayer(id, "Rotate", {}, 0, 0, 1, 1, 0.6f, 20, 12), e.History().Undo();
         }},
        {"flipped", [](Engine& e, uint64_t id) { e.Transforms().FlipLayerHorizontal(id, "Flip"); }},
        {"grown by painting past its edge",
         [](Engine& e, uint64_t id) {
             // Growing gives the layer more room and a new origin but shows the source where it
             // was, so here the placement must not follow the layer's bounds.
             e.Painting().GrowLayerToIncludeCanvasRect(*EngineTestAccess::Doc(e).GetLayerByIdMut(id), 2, 1, 50, 40);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        Engine engine("Doc", 64, 64, false);
        ASSERT_EQ(
            engine.PlacedGraphics().PlaceEmbeddedSmartObjectFromBytes(SolidPng(24, 12, {0, 0, 255, 255}), "a.png"),
            PlacedGraphicPlaceStatus::Placed);
        const uint64_t id = Top(engine).Id;
        engine.Transforms().TranslateLayer(id, "Move", 8, 6);
        c.Edit(engine, id);
        // Measured before the replacement, from the pixels themselves, so the expected place does
        // not come from the quad under test.
        const std::array<int, 4> shown = OpaqueExtent(*engine.GetDocument().GetLayerById(id));
        // 48 x 24 has the 2:1 proportions of the 24 x 12 source, so it fills the quad without
        // margins and a shift can only come from the placement.
        ASSERT_EQ(engine.PlacedGraphics().ReplacePlacedGraphicContentsCore(id, SolidPng(48, 24, {255, 0, 0, 255}),
                                                                           "b.png", "Replace Contents", false),
                  PlacedGraphicReplaceStatus::Replaced);
        const std::array<int, 4> replaced = OpaqueExtent(*engine.GetDocument().GetLayerById(id));
        // The same middle and size, but for the corner pixels of a turned
        // box, which the layer's resampled pixels cover less than half.
        for (size_t i = 0; i < 2; ++i) {
            // Twice the start plus the size is twice the middle, which keeps the sum in whole
            // numbers: a start of 8 and a size of 24 give 40, for a middle at 20. The tolerance of
            // 2 thus allows the middle one pixel and the size two.
            EXPECT_NEAR(2 * replaced[i] + replaced[i + 2], 2 * shown[i] + shown[i + 2], 2) << "middle on axis " << i;
            EXPECT_NEAR(replaced[i + 2], shown[i + 2], 2) << "size on axis " << i;
        }
    }

    // The file keeps the source where the moved layer shows it.
    ScratchFolder folder;
    Engine engine("Doc", 64, 64, false);
    ASSERT_EQ(engine.PlacedGraphics().PlaceEmbeddedSmartObjectFromBytes(SolidPng(24, 12, {0, 0, 255, 255}), "a.png"),
              PlacedGraphicPlaceStatus::Placed);
    engine.Transforms().TranslateLayer(Top(engine).Id, "Move", 8, 6);
    engine.Files().SaveNative(folder / "moved.zamo");
    Engine reopened("x", 1, 1, false);
    reopened.Files().LoadNative(folder / "moved.zamo");
    // The 24 x 12 source moved by (8, 6) ends at 8 + 24 = 32 and 6 + 12 = 18. A quad saved as it
    // was first placed would start at (0, 0).
    EXPECT_EQ(Corners(Top(reopened).PlacedGraphicPlacement->Quad), (std::array<double, 8>{8, 6, 32, 6, 32, 18, 8, 18}));
    ASSERT_EQ(reopened.PlacedGraphics().ReplacePlacedGraphicContentsCore(
                  Top(reopened).Id, SolidPng(24, 12, {255, 0, 0, 255}), "b.png", "Replace Contents", false),
              PlacedGraphicReplaceStatus::Replaced);
    EXPECT_EQ(OpaqueExtent(Top(reopened)), (std::array{8, 6, 24, 12}));
}

TEST(EnginePlacedGraphicsTest, RasterisingKeepsThePixelsAndTheLinkButEndsThePlacement) {
    ScratchFolder folder;
    WriteFile(folder / "logo.png", SmallPng);
    // Two by two pixels, all transparent: it can be placed, but there is nothing visible to keep,
    // so rasterising it is refused with a status of its own.
    WriteFile(folder / "clear.png", Png(2, 2, Bytes(16, 0)));
    Engine engine("Doc", 8, 8, false);
    ASSERT_EQ(engine.PlacedGraphics().PlaceLinkedSmartObjectFromFile(folder / "clear.png"),
              PlacedGraphicPlaceStatus::Placed);
    EXPECT_EQ(engine.PlacedGraphics().RasterizePlacedGraphicLayer(Top(engine).Id),
              PlacedGraphicRasterizeStatus::NoRenderedPixels);
    ASSERT_EQ(engine.PlacedGraphics().PlaceLinkedSmartObjectFromFile(folder / "logo.png"),
              PlacedGraphicPlaceStatus::Placed);
    const uint64_t id = Top(engine).Id;
    EXPECT_EQ(engine.PlacedGraphics().RasterizePlacedGraphicLayer(1234), PlacedGraphicRasterizeStatus::MissingLayer);
    ASSERT_EQ(engine.PlacedGraphics().RasterizePlacedGraphicLayer(id), PlacedGraphicRasterizeStatus::Rasterized);
    // The first call removed the placement, so the layer no longer counts as a placed graphic,
    // although its link target can still be asked for.
    EXPECT_EQ(engine.PlacedGraphics().RasterizePlacedGraphicLayer(id), PlacedGraphicRasterizeStatus::NotPlacedGraphic);
    EXPECT_EQ(Top(engine).Pixels, SmallSource);
    EXPECT_FALSE(engine.PlacedGraphics().TryGetPlacedGraphicSource(id));
    EXPECT_EQ(engine.PlacedGraphics().TryGetPlacedGraphicLinkTarget(id), (folder / "logo.png").string());
    EXPECT_EQ(engine.GetDocument().History.EntryDescription(engine.GetDocument().History.EntryCount() - 1),
              "Rasterize Layer");
    engine.History().Undo();
    EXPECT_TRUE(engine.PlacedGraphics().TryGetPlacedGraphicSource(id));
}

// A layer merged down into a smart object makes it a plain layer with the
// merged pixels: its source does not hold them, and a new source drawn
// over them would lose them. Undo gives the smart object back.
TEST(EnginePlacedGraphicsTest, MergingDownIntoASmartObjectEndsThePlacement) {
    Engine engine("Doc", 32, 32, false);
    ASSERT_EQ(engine.PlacedGraphics().PlaceEmbeddedSmartObjectFromBytes(SolidPng(16, 16, {0, 0, 255, 255}), "a.png"),
              PlacedGraphicPlaceStatus::Placed);
    const uint64_t placed = Top(engine).Id;
    const uint64_t paintId = engine.LayerList().AddLayer("Paint");
    Layer& paint = *EngineTestAccess::Doc(engine).GetLayerByIdMut(paintId);
    paint.SetPixel(4, 4, Rgba{255, 0, 0, 255});
    paint.MarkContentChanged();
    // The merge takes the upper layer's id and the result lives on under the lower one's, which is
    // why the checks look the layer up by the smart object's id.
    ASSERT_TRUE(engine.Merging().MergeDown(paint.Id));
    const Layer& merged = *engine.GetDocument().GetLayerById(placed);
    EXPECT_FALSE(merged.PlacedGraphicPlacement);
    EXPECT_EQ(merged.GetPixel(4, 4), (Rgba{255, 0, 0, 255}));
    // With the placement gone the replacement has to be refused, and the red pixel is read again
    // after it to show that the green source was not drawn over the merge.
    EXPECT_EQ(engine.PlacedGraphics().ReplacePlacedGraphicContentsCore(placed, SolidPng(16, 16, {0, 255, 0, 255}),
                                                                       "b.png", "Replace Contents", false),
              PlacedGraphicReplaceStatus::NotPlacedGraphic);
    EXPECT_EQ(engine.GetDocument().GetLayerById(placed)->GetPixel(4, 4), (Rgba{255, 0, 0, 255}));
    engine.History().Undo();
    EXPECT_TRUE(engine.GetDocument().GetLayerById(placed)->PlacedGraphicPlacement);
    EXPECT_TRUE(engine.PlacedGraphics().TryGetPlacedGraphicSource(placed));
}

TEST(EnginePlacedGraphicsTest, APlacedGraphicSurvivesTheNativeFile) {
    ScratchFolder folder;
    Engine engine("Doc", 8, 8, false);
    ASSERT_EQ(engine.PlacedGraphics().PlaceEmbeddedSmartObjectFromBytes(SmallPng, "small.png"),
              PlacedGraphicPlaceStatus::Placed);
    const PlacedGraphicPlacement placement = *Top(engine).PlacedGraphicPlacement;
    engine.Files().SaveNative(folder / "doc.zamo");
    // Starts with another name and size, so what is checked below has to come from the file and
    // not from this engine's own first document.
    Engine reopened("x", 1, 1, false);
    reopened.Files().LoadNative(folder / "doc.zamo");
    const Layer& layer = Top(reopened);
    EXPECT_EQ(layer.Pixels, SmallSource);
    ASSERT_TRUE(layer.PlacedGraphicPlacement);
    EXPECT_EQ(layer.PlacedGraphicPlacement->SourceId, placement.SourceId);
    EXPECT_EQ(Corners(layer.PlacedGraphicPlacement->Quad), Corners(placement.Quad));
    ASSERT_TRUE(layer.PlacedGraphicSource);
    // The source is stored as the original file, byte for byte, next to the layer's pixels, so
    // saving does not encode it anew.
    EXPECT_EQ(layer.PlacedGraphicSource->Data, SmallPng);
    // The reopened layer still takes a new source.
    EXPECT_EQ(reopened.PlacedGraphics().ReplacePlacedGraphicContentsCore(layer.Id, SmallPng, "again.png",
                                                                         "Replace Contents", false),
              PlacedGraphicReplaceStatus::Replaced);
}

}  // namespace
}  // namespace zamo
