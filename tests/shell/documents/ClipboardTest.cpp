/*
 * Tests copying, cutting and pasting of pixels, vector shapes and SVG text through the view
 * model's commands. A copy fills the static ClipboardViewModel buffer and, when a host is set,
 * also publishes to an in-memory desktop clipboard; a paste must then tell whether the desktop
 * still holds that copy or a foreign picture. The command tests prepare a document, execute a
 * command and compare layers, history and the status message. The buffer outlives a single view
 * model, so the fixture clears it around each test.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/Errors.h"
#include "document/VectorShapeExtensions.h"
#include "engine/SvgExchange.h"
#include "shell/color/ColorsViewModel.h"
#include "shell/documents/ClipboardBuffer.h"
#include "shell/documents/ClipboardViewModel.h"
#include "shell/edit/EditCommandsViewModel.h"
#include "shell/engine/EngineServiceTestAccess.h"
#include "shell/tools/MainViewModelToolsTestSupport.h"
#include "shell/tools/ShapeInspectorViewModel.h"
#include "shell/tools/ToolsViewModel.h"

namespace zamo {
namespace {

TEST(ClipboardPixelsTest, BmpLayoutAndCleaningFollowTheFormat) {
    const std::vector<uint8_t> red = {255, 0, 0, 255};
    const std::vector<uint8_t> bmp = ClipboardPixels::EncodeBmp(red, 1, 1);
    // 126 bytes are a 14-byte file header, a 108-byte version 4 info header and one 4-byte pixel,
    // so pixel data starts at offset 122.
    ASSERT_EQ(bmp.size(), 126u);
    // BMP stores blue first: RGBA red (255, 0, 0, 255) becomes (0, 0, 255, 255).
    EXPECT_EQ(std::vector<uint8_t>(bmp.begin() + 122, bmp.end()), (std::vector<uint8_t>{0, 0, 255, 255}));
    EXPECT_EQ(bmp[0], 'B');
    // The colour space field lies 56 bytes into the info header, at 14 + 56 = 70. It is a
    // little-endian number, so the letters of "sRGB" appear in reverse.
    EXPECT_EQ(std::string(bmp.begin() + 70, bmp.begin() + 74), "BGRs") << "the sRGB tag";
    // Rows bottom-up: the first stored row is the source's last.
    const std::vector<uint8_t> two = {1, 1, 1, 255, 1, 1, 1, 255, 2, 2, 2, 255, 2, 2, 2, 255};
    EXPECT_EQ(ClipboardPixels::EncodeBmp(two, 2, 2)[122], 2);
    EXPECT_THROW(ClipboardPixels::EncodeBmp(red, 0, 1), ArgumentError);
    // A 2 by 2 picture needs 16 bytes and gets 4; the length must fit the stated size.
    EXPECT_THROW(ClipboardPixels::EncodeBmp(red, 2, 2), ArgumentError);
    // Invisible colour does not count.
    const std::vector<uint8_t> ghost = {9, 9, 9, 0, 1, 2, 3, 255};
    // Cleaning sets the colour to zero where alpha is 0 and leaves visible pixels alone. Hashes
    // taken after cleaning therefore agree for pictures that look the same but differ in hidden
    // colour.
    EXPECT_EQ(ClipboardPixels::Cleaned(ghost), (std::vector<uint8_t>{0, 0, 0, 0, 1, 2, 3, 255}));
    EXPECT_EQ(ClipboardPixels::Hash(ClipboardPixels::Cleaned(ghost), 2, 1),
              ClipboardPixels::Hash(std::vector<uint8_t>{0, 0, 0, 0, 1, 2, 3, 255}, 2, 1));
}

// A desktop_ clipboard in memory, as another program may leave it.
struct FakeClipboard : IClipboardHost {
    std::optional<ClipboardImage> Held;
    // Identifies the copy that was published; empty when the picture came from elsewhere.
    std::optional<std::vector<uint8_t>> HeldToken;
    bool Own = false;
    // Stores pixels and token together and claims ownership, as a real copy would. The unnamed
    // fourth argument is ignored, so these tests do not check it.
    bool Publish(std::span<const uint8_t> rgba, uint32_t w, uint32_t h, std::span<const uint8_t>,
                 const Guid& token) override {
        Held = ClipboardImage{{rgba.begin(), rgba.end()}, w, h};
        HeldToken = std::vector<uint8_t>(token.Bytes.begin(), token.Bytes.end());
        Own = true;
        return true;
    }
    bool HoldsOwnData() const override { return Own; }
    std::optional<std::vector<uint8_t>> Token() const override { return HeldToken; }
    std::optional<ClipboardImage> Image() const override { return Held; }
    // Leaves Held alone, so a test can tell whether a picture was published along with the text.
    bool PublishText(const std::string& text) override {
        HeldText = text;
        Own = true;
        return true;
    }
    std::optional<std::string> HeldText;
    // Keeps a picture but drops the token and the ownership. The view model then has just the
    // pixels to judge by, which is the case the byte comparison covers.
    void ReplacedBySomeoneElse(ClipboardImage image) {
        Held = std::move(image);
        HeldToken.reset();
        Own = false;
    }
};

// The application's view model with the desktop_ clipboard in memory; the
// shared buffer starts and ends each test empty.
class ClipboardCommandsTest : public test::ToolsViewModelTest {
protected:
    void SetUp() override { ClipboardViewModel::Clipboard().Clear(); }
    void TearDown() override { ClipboardViewModel::Clipboard().Clear(); }
    // Tests of the behaviour without a desktop clipboard call MakeViewModel instead and leave the
    // host unset.
    std::unique_ptr<MainViewModel> MakeViewModelOnDesktop() {
        auto vm = MakeViewModel();
        vm->Features().ClipboardFeature().SetClipboardHost(&desktop_);
        return vm;
    }
    // The view model holds a plain pointer to this. As a fixture member it outlives the view
    // models, which are local to the test bodies.
    FakeClipboard desktop_;
};

TEST_F(ClipboardCommandsTest, CopyCutAndPasteMoveThePixelsBetweenLayersAndDocuments) {
    auto vm = MakeViewModelOnDesktop();
    auto engine = OpenDocument(*vm, 40, 30);
    // A 4 x 4 red square at (10, 6) in a selection.
    {
        Document& doc = MutableEngine(engine).MutableDocument();
        Layer& layer = *doc.Layers[static_cast<size_t>(doc.ActiveLayerIndex)];
        for (uint32_t y = 6; y < 10; ++y)
            for (uint32_t x = 10; x < 14; ++x) {
                // The pixels are written straight into the layer's RGBA buffer, so
                // MarkContentChanged has to follow to tell the layer about it.
                uint8_t* p = layer.Pixels.data() + (size_t{y} * layer.Width + x) * 4;
                p[0] = 255, p[1] = 0, p[2] = 0, p[3] = 255;
            }
        layer.MarkContentChanged();
        std::vector<uint8_t> mask(40 * 30, 0);
        for (uint32_t y = 6; y < 10; ++y)
            for (uint32_t x = 10; x < 14; ++x) mask[y * 40 + x] = 255;
        // The mask has one byte per canvas pixel, 255 meaning selected. Its bounds are 4 by 4,
        // which is the size the copy must have.
        engine->SetSelectionMask(mask);
    }
    vm->Features().ClipboardFeature().CopyCommand().Execute({});
    ASSERT_TRUE(ClipboardViewModel::Clipboard().HasContent());
    EXPECT_EQ(ClipboardViewModel::Clipboard().Width(), 4u);
    EXPECT_EQ(vm->StatusMessage(), "Copied 4\u00D74 px to clipboard.");
    ASSERT_TRUE(desktop_.Held);
    EXPECT_EQ(desktop_.Held->Width, 4u);
    // The desktop still holds the token of this copy, so the picture counts as our own.
    EXPECT_TRUE(vm->Features().ClipboardFeature().IsInternalClipboard());

    // Paste in place puts the square back where it was, on a new layer.
    const size_t before = engine->Engine().GetDocument().Layers.size();
    // Paste in place uses the position remembered with the copy, so the new layer is offset to
    // (10, 6) and its first pixel is the square's top left corner.
    vm->Features().ClipboardFeature().PasteInPlaceCommand().Execute({});
    const Document& doc = engine->Engine().GetDocument();
    ASSERT_EQ(doc.Layers.size(), before + 1);
    const Layer& pasted = *doc.Layers[static_cast<size_t>(doc.ActiveLayerIndex)];
    EXPECT_EQ(pasted.OffsetX, 10);
    EXPECT_EQ(pasted.OffsetY, 6);
    EXPECT_EQ(pasted.Pixels[0], 255);
    EXPECT_EQ(vm->Features().ToolsFeature().CurrentTool(), ToolKind::Transform);

    // Another document takes a plain paste centred on its canvas.
    auto other = OpenDocument(*vm, 100, 100);
    vm->Features().ClipboardFeature().PasteCommand().Execute({});
    const Document& second = other->Engine().GetDocument();
    // Centred: (100 - 4) / 2 = 48.
    EXPECT_EQ(second.Layers[static_cast<size_t>(second.ActiveLayerIndex)]->OffsetX, 48);

    // Someone else's picture on the desktop_ wins over the buffer.
    desktop_.ReplacedBySomeoneElse(ClipboardImage{std::vector<uint8_t>(2 * 2 * 4, 7), 2, 2});
    EXPECT_FALSE(vm->Features().ClipboardFeature().IsInternalClipboard());
    vm->Features().ClipboardFeature().PasteCommand().Execute({});
    // The reference "second" follows the live document, so its active layer is now the one just
    // pasted, 2 wide like the foreign picture and not 4 like the buffer.
    EXPECT_EQ(second.Layers[static_cast<size_t>(second.ActiveLayerIndex)]->Width, 2u);
}

// The shapes of the active vector layer, in order.
const std::vector<VectorShape>& ShapesOfActive(const EngineService& engine) {
    // The result refers into the live document, so it changes with later edits; callers that need
    // a snapshot copy the vector. The active layer must be a vector layer, or std::get throws.
    const Document& doc = engine.Engine().GetDocument();
    return std::get<VectorData>(doc.Layers[static_cast<size_t>(doc.ActiveLayerIndex)]->Data).Shapes;
}

TEST_F(ClipboardCommandsTest, AVectorLayerIsCopiedCutAndPastedAsShapesThatStayEditable) {
    auto vm = MakeViewModelOnDesktop();
    auto engine = OpenDocument(*vm, 40, 30);
    engine->AddVectorLayer("Diagram");
    RectShape box;
    box.Name = "Box", box.X1 = 4, box.Y1 = 5, box.X2 = 20, box.Y2 = 15, box.FillColor = {0, 0, 255, 255};
    engine->AddVectorShape(box);
    ConnectorShape link;
    link.Name = "Link", link.X1 = 20, link.Y1 = 10, link.X2 = 36, link.Y2 = 25, link.Stroke = 2;
    link.Color = {255, 0, 0, 255};
    // The id is read back from the document, since the connector must point at the box as it was
    // stored there.
    link.Source.TargetShapeId = ShapeBase(ShapesOfActive(*engine)[0]).ShapeId;
    engine->AddVectorShape(link);
    // A copy by value, so the comparisons below still have the original shapes and ids after
    // pasting and cutting.
    const std::vector<VectorShape> drawn = ShapesOfActive(*engine);
    ASSERT_EQ(drawn.size(), 2u);
    const Document& doc = engine->Engine().GetDocument();
    const Layer& source = *doc.Layers[static_cast<size_t>(doc.ActiveLayerIndex)];
    const std::vector<uint8_t> rendered(source.Pixels.begin(), source.Pixels.end());
    // At least one byte must be non-zero; with a blank rendering the pixel comparisons below would
    // pass without proving anything.
    ASSERT_NE(std::count(rendered.begin(), rendered.end(), uint8_t{0}), static_cast<ptrdiff_t>(rendered.size()));

    vm->Features().ClipboardFeature().CopyCommand().Execute({});
    EXPECT_EQ(vm->StatusMessage(), "Copied 2 vector shapes from 'Diagram'.");
    ASSERT_TRUE(desktop_.Held);
    // A whole vector layer is published at canvas size, 40 wide, not cropped to its shapes.
    EXPECT_EQ(desktop_.Held->Width, 40u);

    // Paste: a new vector layer with the shapes where they were, new ids,
    // the connector still attached to the box; one undo takes it away.
    const size_t layers = doc.Layers.size();
    vm->Features().ClipboardFeature().PasteCommand().Execute({});
    ASSERT_EQ(doc.Layers.size(), layers + 1);
    const Layer& pasted = *doc.Layers[static_cast<size_t>(doc.ActiveLayerIndex)];
    EXPECT_EQ(pasted.Name, "Vector Layer " + std::to_string(layers + 1));
    EXPECT_EQ(vm->StatusMessage(), "Pasted vector layer '" + pasted.Name + "' (2 shapes).");
    const std::vector<VectorShape>& copies = ShapesOfActive(*engine);
    ASSERT_EQ(copies.size(), 2u);
    // ContentEquals leaves the ids out: it holds here although the loop below requires different
    // ones.
    EXPECT_TRUE(VectorShapeExtensions::ContentEquals(copies[0], drawn[0]));
    EXPECT_EQ(ShapeBase(copies[1]).X2, ShapeBase(drawn[1]).X2);
    for (size_t i = 0; i < 2; ++i) EXPECT_NE(ShapeBase(copies[i]).ShapeId, ShapeBase(drawn[i]).ShapeId) << i;
    // The copied connector must name the copied box. Had it kept the old id, it would point at a
    // shape on the source layer.
    EXPECT_EQ(std::get<ConnectorShape>(copies[1]).Source.TargetShapeId, ShapeBase(copies[0]).ShapeId);
    EXPECT_EQ(std::vector<uint8_t>(pasted.Pixels.begin(), pasted.Pixels.end()), rendered);
    engine->Undo();
    EXPECT_EQ(doc.Layers.size(), layers);

    // Paste as raster: the rendered pixels, centred (the copy fills the canvas).
    vm->Features().ClipboardFeature().PasteAsRasterCommand().Execute({});
    const Layer& raster = *doc.Layers[static_cast<size_t>(doc.ActiveLayerIndex)];
    EXPECT_EQ(raster.Type, LayerType::Raster);
    EXPECT_EQ(raster.Name, "Pasted Raster " + std::to_string(layers + 1));
    EXPECT_EQ(std::vector<uint8_t>(raster.Pixels.begin(), raster.Pixels.end()), rendered);
    engine->Undo();

    // Cut empties the layer as one undoable step (one undo gives both shapes
    // back); a locked layer keeps its shapes.
    MutableEngine(engine).LayerList().SetActiveLayer(source.Id);
    vm->Features().ClipboardFeature().CutCommand().Execute({});
    EXPECT_EQ(vm->StatusMessage(), "Cut 2 vector shapes from 'Diagram'.");
    EXPECT_TRUE(ShapesOfActive(*engine).empty());
    // The layer is drawn again after the cut: with no shapes left, its pixels are zero throughout.
    EXPECT_EQ(std::count(source.Pixels.begin(), source.Pixels.end(), uint8_t{0}),
              static_cast<ptrdiff_t>(source.Pixels.size()));
    engine->Undo();
    EXPECT_EQ(ShapesOfActive(*engine).size(), 2u);
    EXPECT_EQ(std::vector<uint8_t>(source.Pixels.begin(), source.Pixels.end()), rendered);

    MutableEngine(engine).Masks().SetLayerLockFlags(source.Id, LayerLockFlags::All);
    vm->Features().ClipboardFeature().CutCommand().Execute({});
    EXPECT_EQ(vm->StatusMessage(), "'Diagram' is locked: copied 2 vector shapes without cutting.");
    EXPECT_EQ(ShapesOfActive(*engine).size(), 2u);
    // The refused cut still fills the buffer, so its message about a copy is true.
    EXPECT_TRUE(ClipboardViewModel::Clipboard().HasContent());
}

// The shape selected on the canvas travels alone: copied, it pastes onto its
// layer 20 pixels off (in place: on it) with a new id and is selected; cut
// takes only it away; a duplicate is a named copy 16 pixels off. A connector
// copied without the shapes it joins lets go of them. One undo entry each.
TEST_F(ClipboardCommandsTest, TheSelectedShapeIsCopiedCutPastedAndDuplicatedAlone) {
    auto vm = MakeViewModelOnDesktop();
    auto engine = OpenDocument(*vm, 40, 30);
    engine->AddVectorLayer("Diagram");
    RectShape box;
    box.Name = "Box", box.X1 = 2, box.Y1 = 3, box.X2 = 10, box.Y2 = 9, box.FillColor = {0, 0, 255, 255};
    engine->AddVectorShape(box);
    RectShape node;
    node.Name = "Node", node.X1 = 24, node.Y1 = 4, node.X2 = 34, node.Y2 = 12;
    engine->AddVectorShape(node);
    ConnectorShape link;
    link.Name = "Link", link.X1 = 10, link.Y1 = 6, link.X2 = 24, link.Y2 = 8, link.Stroke = 2;
    // Both ends are attached, so the later copy of the connector alone has two links to let go of.
    link.Source.TargetShapeId = ShapeBase(ShapesOfActive(*engine)[0]).ShapeId;
    link.Target.TargetShapeId = ShapeBase(ShapesOfActive(*engine)[1]).ShapeId;
    engine->AddVectorShape(link);
    const std::vector<VectorShape> drawn = ShapesOfActive(*engine);
    const Document& doc = engine->Engine().GetDocument();
    const Layer& layer = *doc.Layers[static_cast<size_t>(doc.ActiveLayerIndex)];
    // The position in the history, which an undo moves back. Comparing it before and after a
    // command shows that the command made one entry.
    const auto entries = [&] { return doc.History.Current(); };
    const auto box0 = [](const VectorShape& s) { return std::pair{ShapeBase(s).X1, ShapeBase(s).Y1}; };

    // A selection made on another layer does not count on this one: the
    // layer goes whole.
    MutableEngine(engine).LayerList().SetActiveLayer(doc.Layers[0]->Id);
    // Row 0 is picked while the first layer is active, then the vector layer is activated; the row
    // number must not carry over to a shape there.
    vm->Features().ShapeInspectorFeature().VectorShapeSelectionChangedCommand().Execute(int32_t{0});
    MutableEngine(engine).LayerList().SetActiveLayer(layer.Id);
    EXPECT_EQ(vm->Features().ShapeInspectorFeature().SelectedVectorShape(), nullptr);
    vm->Features().ClipboardFeature().CopyCommand().Execute({});
    EXPECT_EQ(vm->StatusMessage(), "Copied 3 vector shapes from 'Diagram'.");

    vm->Features().ShapeInspectorFeature().VectorShapeSelectionChangedCommand().Execute(int32_t{0});
    EXPECT_EQ(vm->Features().ShapeInspectorFeature().SelectedVectorShapeRowIndex(), 0);
    EXPECT_NE(vm->Features().ShapeInspectorFeature().SelectedVectorShape(), nullptr);

    vm->Features().ClipboardFeature().CopyCommand().Execute({});
    EXPECT_EQ(vm->StatusMessage(), "Copied vector shape 'Box'.");
    // The desktop_ gets the shape alone: blue inside the box, nothing where
    // the other shapes are.
    ASSERT_TRUE(desktop_.Held);
    ASSERT_EQ(desktop_.Held->Width, 40u);
    const auto alpha = [&](uint32_t x, uint32_t y) { return desktop_.Held->Pixels[(y * 40 + x) * 4 + 3]; };
    // Pixel (6, 6) lies inside Box, which spans (2, 3) to (10, 9); the + 2 picks its blue byte.
    // Pixel (29, 8) is the middle of Node and must be transparent.
    EXPECT_EQ(desktop_.Held->Pixels[(6 * 40 + 6) * 4 + 2], 255);
    EXPECT_EQ(alpha(29, 8), 0);

    int32_t before = entries();
    vm->Features().ClipboardFeature().PasteCommand().Execute({});
    ASSERT_EQ(ShapesOfActive(*engine).size(), 4u);
    EXPECT_EQ(entries(), before + 1);
    const VectorShape& pasted = ShapesOfActive(*engine)[3];
    // Box started at (2, 3), so 20 pixels off gives (22, 23).
    EXPECT_EQ(box0(pasted), (std::pair{22.0f, 23.0f}));
    EXPECT_NE(ShapeBase(pasted).ShapeId, ShapeBase(drawn[0]).ShapeId);
    // The new shape goes to the end of the list and becomes the selection, here row 3 behind the
    // three drawn shapes.
    EXPECT_EQ(vm->Features().ShapeInspectorFeature().SelectedVectorShapeRowIndex(), 3);
    EXPECT_EQ(vm->StatusMessage(), "Pasted vector shape 'Box'.");
    vm->Features().ClipboardFeature().PasteInPlaceCommand().Execute({});
    EXPECT_EQ(box0(ShapesOfActive(*engine)[4]), box0(drawn[0]));
    // Two pastes made two entries, so two undos bring back the three drawn shapes.
    engine->Undo();
    engine->Undo();
    ASSERT_EQ(ShapesOfActive(*engine).size(), 3u);

    // The connector alone: attached to nothing it was copied without.
    vm->Features().ShapeInspectorFeature().VectorShapeSelectionChangedCommand().Execute(int32_t{2});
    vm->Features().ClipboardFeature().CopyCommand().Execute({});
    vm->Features().ClipboardFeature().PasteCommand().Execute({});
    // Both ends drop their ids because neither Box nor Node was in the copy, although both still
    // exist on this layer.
    const auto& copiedLink = std::get<ConnectorShape>(ShapesOfActive(*engine)[3]);
    EXPECT_TRUE(copiedLink.Source.TargetShapeId.IsEmpty());
    EXPECT_TRUE(copiedLink.Target.TargetShapeId.IsEmpty());
    engine->Undo();

    // Duplicate: "Node copy" 16 pixels off, selected, one entry.
    vm->Features().ShapeInspectorFeature().VectorShapeSelectionChangedCommand().Execute(int32_t{1});
    before = entries();
    vm->Features().ShapeInspectorFeature().DuplicateWithOffsetCommand().Execute({});
    ASSERT_EQ(ShapesOfActive(*engine).size(), 4u);
    EXPECT_EQ(entries(), before + 1);
    const VectorShape& twin = ShapesOfActive(*engine)[3];
    EXPECT_EQ(ShapeBase(twin).Name, "Node copy");
    // Node started at (24, 4), so 16 pixels off gives (40, 20). That is the right edge of the 40
    // pixel canvas: the offset is not held back to keep the shape inside.
    EXPECT_EQ(box0(twin), (std::pair{40.0f, 20.0f}));
    EXPECT_NE(ShapeBase(twin).ShapeId, ShapeBase(drawn[1]).ShapeId);
    EXPECT_EQ(vm->Features().ShapeInspectorFeature().SelectedVectorShapeRowIndex(), 3);
    EXPECT_EQ(vm->StatusMessage(), "Duplicated 'Node' with a 16-pixel offset");
    engine->Undo();

    // Cut takes the selected shape only, as one entry, and clears the selection.
    vm->Features().ShapeInspectorFeature().VectorShapeSelectionChangedCommand().Execute(int32_t{1});
    before = entries();
    vm->Features().ClipboardFeature().CutCommand().Execute({});
    EXPECT_EQ(vm->StatusMessage(), "Cut vector shape 'Node'.");
    ASSERT_EQ(ShapesOfActive(*engine).size(), 2u);
    // With Node gone, Link moves up from row 2 to row 1, which is why the old row number must not
    // stay selected.
    EXPECT_EQ(ShapeBase(ShapesOfActive(*engine)[1]).Name, "Link");
    EXPECT_EQ(entries(), before + 1);
    EXPECT_EQ(vm->Features().ShapeInspectorFeature().SelectedVectorShapeRowIndex(), -1);
    engine->Undo();
    ASSERT_EQ(ShapesOfActive(*engine).size(), 3u);

    // A locked layer keeps the shape, says so, and takes no paste: the
    // shape goes onto a layer of its own instead.
    MutableEngine(engine).Masks().SetLayerLockFlags(layer.Id, LayerLockFlags::All);
    // The cut cleared the selection, so Node is selected anew after the undo.
    vm->Features().ShapeInspectorFeature().VectorShapeSelectionChangedCommand().Execute(int32_t{1});
    vm->Features().ClipboardFeature().CutCommand().Execute({});
    EXPECT_EQ(vm->StatusMessage(), "'Diagram' is locked: copied vector shape 'Node' without cutting.");
    EXPECT_EQ(ShapesOfActive(*engine).size(), 3u);
    const size_t layers = doc.Layers.size();
    // Duplicate works within the active layer and refuses when that is locked, while paste below
    // falls back to a new layer.
    vm->Features().ShapeInspectorFeature().DuplicateWithOffsetCommand().Execute({});
    EXPECT_EQ(vm->StatusMessage(), "The active layer is locked");
    vm->Features().ClipboardFeature().PasteCommand().Execute({});
    ASSERT_EQ(doc.Layers.size(), layers + 1);
    const VectorShape& alone = ShapesOfActive(*engine).at(0);
    // The fallback layer keeps the paste offset: 24 + 20 = 44 and 4 + 20 = 24.
    EXPECT_EQ(box0(alone), (std::pair{44.0f, 24.0f}));

    // Without a selection on a vector layer, or off one, duplicate says why.
    vm->Features().ShapeInspectorFeature().VectorShapeSelectionChangedCommand().Execute(int32_t{-1});
    vm->Features().ShapeInspectorFeature().DuplicateWithOffsetCommand().Execute({});
    EXPECT_EQ(vm->StatusMessage(), "Select a shape to duplicate");
    MutableEngine(engine).LayerList().SetActiveLayer(doc.Layers[0]->Id);
    vm->Features().ShapeInspectorFeature().DuplicateWithOffsetCommand().Execute({});
    EXPECT_EQ(vm->StatusMessage(), "Select a vector shape to duplicate");
}

// Without its token, a picture on the desktop_ is ours only when every byte
// matches the copy: one that differs where the hash does not look is not.
TEST_F(ClipboardCommandsTest, AnOutsidePictureIsOursOnlyWhenEveryByteMatches) {
    auto vm = MakeViewModelOnDesktop();
    auto engine = OpenDocument(*vm, 40, 30);
    {
        Document& doc = MutableEngine(engine).MutableDocument();
        Layer& layer = *doc.Layers[static_cast<size_t>(doc.ActiveLayerIndex)];
        for (size_t i = 0; i < layer.Pixels.size(); ++i) layer.Pixels[i] = static_cast<uint8_t>(i % 251);
        // With full alpha there are no hidden colours for the cleaning to change, so the published
        // bytes can be compared one by one.
        for (size_t i = 3; i < layer.Pixels.size(); i += 4) layer.Pixels[i] = 255;
        layer.MarkContentChanged();
    }
    vm->Features().ClipboardFeature().CopyCommand().Execute({});
    ASSERT_TRUE(desktop_.Held);
    // Copied by value, because each round of the loop replaces what the desktop holds.
    const ClipboardImage copied = *desktop_.Held;
    ASSERT_EQ(copied.Pixels.size(), 40u * 30 * 4);
    struct Case {
        const char* Name;
        size_t Byte;  // changed by one, or none
        bool Ours;
    };
    // 4800 bytes: the hash reads every fourth, from the first.
    for (const Case& c : {Case{"the same picture", SIZE_MAX, true}, Case{"a sampled byte", 4, false},
                          Case{"a byte between samples", 5, false}}) {
        ClipboardImage outside = copied;
        // Flips the lowest bit of one colour byte. Bytes 4 and 5 are red and green of the second
        // pixel, so alpha stays 255.
        if (c.Byte != SIZE_MAX) outside.Pixels[c.Byte] ^= 1;
        // Byte 5 leaves the hash equal and yet must not count as ours. That case fails if the hash
        // alone decides, so the full comparison has to stay behind it.
        EXPECT_EQ(ClipboardPixels::Hash(outside.Pixels, 40, 30) == ClipboardPixels::Hash(copied.Pixels, 40, 30),
                  c.Byte != 4)
            << c.Name;
        desktop_.ReplacedBySomeoneElse(outside);
        EXPECT_EQ(vm->Features().ClipboardFeature().IsInternalClipboard(), c.Ours) << c.Name;
    }
}

TEST_F(ClipboardCommandsTest, CutClearsTheSelectedPixelsAndAnEmptyClipboardSaysSo) {
    // No desktop host is set here, so these pastes and cuts run on the internal buffer alone.
    auto vm = MakeViewModel();
    auto engine = OpenDocument(*vm, 20, 20);
    vm->Features().ClipboardFeature().PasteCommand().Execute({});
    EXPECT_EQ(vm->StatusMessage(), "Clipboard is empty.");
    std::vector<uint8_t> mask(20 * 20, 0);
    mask[0] = 255;
    engine->SetSelectionMask(mask);
    const Document& doc = engine->Engine().GetDocument();
    Layer& layer = *MutableEngine(engine).MutableDocument().Layers[static_cast<size_t>(doc.ActiveLayerIndex)];
    // One visible pixel under a mask of one pixel, so the messages below speak of 1 by 1.
    layer.Pixels[0] = 40, layer.Pixels[3] = 255;
    layer.MarkContentChanged();
    vm->Features().ClipboardFeature().CutCommand().Execute({});
    EXPECT_EQ(vm->StatusMessage(), "Cut 1\u00D71 px to clipboard.");
    EXPECT_EQ(doc.Layers[static_cast<size_t>(doc.ActiveLayerIndex)]->Pixels[3], 0);
    EXPECT_TRUE(ClipboardViewModel::Clipboard().HasContent());

    // A locked layer keeps its pixels: the cut is only a copy, and says so.
    engine->Undo();
    // Emptied first, so that finding content after the refused cut proves it made a fresh copy.
    ClipboardViewModel::Clipboard().Clear();
    MutableEngine(engine).Masks().SetLayerLockFlags(layer.Id, LayerLockFlags::Paint);
    vm->Features().ClipboardFeature().CutCommand().Execute({});
    EXPECT_EQ(vm->StatusMessage(), "'" + layer.Name + "' is locked: copied 1\u00D71 px without cutting.");
    EXPECT_EQ(doc.Layers[static_cast<size_t>(doc.ActiveLayerIndex)]->Pixels[3], 255);
    EXPECT_TRUE(ClipboardViewModel::Clipboard().HasContent());

    // Under a transparency lock the cut pixel keeps its coverage and takes
    // the background colour, as Clear gives it; its coverage was cleared.
    vm->Features().ColorsFeature().SetSecondaryColor(0xFF102030u);
    MutableEngine(engine).Masks().SetLayerLockFlags(layer.Id, LayerLockFlags::Transparency);
    vm->Features().ClipboardFeature().CutCommand().Execute({});
    EXPECT_EQ(vm->StatusMessage(), "Cut 1\u00D71 px to clipboard.");
    const Layer& cut = *doc.Layers[static_cast<size_t>(doc.ActiveLayerIndex)];
    EXPECT_EQ((std::vector<uint8_t>(cut.Pixels.begin(), cut.Pixels.begin() + 4)),
              (std::vector<uint8_t>{0x10, 0x20, 0x30, 255}));
    vm->Features().EditFeature().ClearLayerCommand().Execute({});
    EXPECT_EQ(cut.Pixels[3], 255) << "Clear keeps it too";
    // The first undo takes back the clear, the second the cut, so the pixel is as drawn for the
    // text case.
    engine->Undo();
    engine->Undo();

    // A text is drawn from its data and keeps its pixels too; the cut said it
    // had cut them.
    MutableEngine(engine).Masks().SetLayerLockFlags(layer.Id, LayerLockFlags::None);
    layer.Type = LayerType::Text;
    layer.Data = TextData{};
    ClipboardViewModel::Clipboard().Clear();
    const size_t entries = doc.History.EntryCount();
    vm->Features().ClipboardFeature().CutCommand().Execute({});
    EXPECT_EQ(vm->StatusMessage(), "'" + layer.Name + "' is no pixel layer: copied 1\u00D71 px without cutting.");
    EXPECT_EQ(layer.Pixels[3], 255);
    // A cut that removes nothing must leave no entry, or an undo would appear to do nothing.
    EXPECT_EQ(doc.History.EntryCount(), entries);
    EXPECT_TRUE(ClipboardViewModel::Clipboard().HasContent());
}

TEST(ClipboardSvgTextTest, ElementsAreCountedByTheirStartTags) {
    // The count goes by the text and does not parse it: "<?", "<!" and "</" are passed over, while
    // the <g> inside the comment counts, which gives 2 in that row.
    const struct {
        const char* Markup;
        size_t Elements;
    } cases[] = {
        {"", 0},
        {"<", 0},
        {"<svg/>", 1},
        {"<svg><g><rect/></g></svg>", 3},
        {"<?xml version=\"1.0\"?><!-- <g> --><svg></svg>", 2},
        {"<svg><text>a &lt; b</text></svg>", 2},
    };
    for (const auto& c : cases) EXPECT_EQ(ClipboardViewModel::CountSvgElements(c.Markup), c.Elements) << c.Markup;
}

TEST_F(ClipboardCommandsTest, CopyAsSvgPutsTheDocumentsMarkupOnTheDesktopClipboard) {
    SvgExchange::Install();
    auto vm = MakeViewModel();
    ICommand& copy = vm->Features().ClipboardFeature().CopySvgToClipboardCommand();
    std::vector<std::string> changed;
    // Records the markup at each announced change, so the size of the list tells how often it
    // changed. The list is declared first and so outlives the subscription that writes to it.
    const ScopedSubscription follow(vm->PropertyChanged, [&](std::string_view name) {
        if (name == "SvgClipboardText") changed.emplace_back(vm->Features().ClipboardFeature().SvgClipboardText());
    });
    copy.Execute({});
    EXPECT_EQ(vm->StatusMessage(), "No document to copy SVG from.");
    // Without a document the command stops before it touches the kept markup.
    EXPECT_TRUE(changed.empty());

    auto engine = OpenDocument(*vm, 40, 30);
    engine->AddVectorLayer("Shapes");
    RectShape rect;
    rect.X1 = 5, rect.Y1 = 5, rect.X2 = 25, rect.Y2 = 20, rect.Fill = true, rect.FillColor = {10, 200, 30, 255};
    engine->AddVectorShape(rect);
    // Taken after the drawing is finished, so the last check concerns the copies alone.
    const int32_t history = engine->HistoryLen();
    copy.Execute({});
    // Kept by value, because the next copy replaces the status message.
    const std::string unpublished = vm->StatusMessage();
    // rfind with position 0 tests for a prefix: the result is 0 when the message starts with the
    // text.
    EXPECT_EQ(unpublished.rfind("SVG built (", 0), 0u) << unpublished;
    EXPECT_TRUE(unpublished.ends_with(") but no clipboard is available; text kept in the source view.")) << unpublished;
    ASSERT_EQ(changed.size(), 1u) << "the markup is kept without a clipboard";
    EXPECT_NE(changed.front().find("<svg"), std::string::npos);

    vm->Features().ClipboardFeature().SetClipboardHost(&desktop_);
    copy.Execute({});
    ASSERT_TRUE(desktop_.HeldText);
    const std::string& markup = *desktop_.HeldText;
    EXPECT_NE(markup.find("<svg"), std::string::npos);
    EXPECT_NE(markup.find("</svg>"), std::string::npos);
    EXPECT_EQ(vm->Features().ClipboardFeature().SvgClipboardText(), markup);
    EXPECT_EQ(changed.size(), 1u) << "the same markup again is no change";
    const std::string summary = std::to_string(ClipboardViewModel::CountSvgElements(markup)) + " elements";
    EXPECT_EQ(vm->StatusMessage().rfind("Copied SVG to clipboard (" + summary, 0), 0u) << vm->StatusMessage();
    // Both messages must give the same element count, with and without a clipboard.
    EXPECT_EQ(unpublished.rfind("SVG built (" + summary, 0), 0u) << "the same markup either way";
    EXPECT_FALSE(desktop_.Held) << "no picture goes with the text";
    EXPECT_EQ(engine->HistoryLen(), history) << "copying changes nothing";
}

// The summary counts the elements and the known losses each in its own form,
// in the language of the interface.
TEST_F(ClipboardCommandsTest, CopyAsSvgCountsElementsAndLossesEachInItsOwnForm) {
    SvgExchange::Install();
    auto vm = MakeViewModelOnDesktop();
    auto engine = OpenDocument(*vm, 40, 30);
    engine->AddVectorLayer("Shapes");
    RectShape rect;
    rect.X1 = 5, rect.Y1 = 5, rect.X2 = 25, rect.Y2 = 20, rect.Fill = true, rect.FillColor = {10, 200, 30, 255};
    engine->AddVectorShape(rect);
    // A hidden layer is not written: one known loss.
    MutableEngine(engine).MutableDocument().Layers.front()->Visible = false;
    struct Case {
        const char* Language;
        const char* Elements;
        const char* Losses;
    };
    for (const Case& c : {Case{"en", "elements", "known loss"}, Case{"de", "Elemente", "bekannter Verlust"},
                          Case{"fr", "\u00E9l\u00E9ments", "perte connue"}}) {
        language_.Show(c.Language);
        vm->Features().ClipboardFeature().CopySvgToClipboardCommand().Execute({});
        // Counted anew in each round from the markup just published, so the expected number does
        // not depend on how the SVG is built.
        const size_t elements = ClipboardViewModel::CountSvgElements(*desktop_.HeldText);
        const std::string status = vm->StatusMessage();
        // The table holds plural words for the elements, which fit only a count above 1; the
        // single loss needs the singular.
        ASSERT_GT(elements, 1u);
        const std::string summary = "(" + std::to_string(elements) + " " + c.Elements + ", 1 " + c.Losses + ").";
        EXPECT_TRUE(status.ends_with(summary)) << status;
    }
}

}  // namespace
}  // namespace zamo
