/*
 * Checks how layer properties, masks, mask strokes and locks change a document, and which of those
 * changes reach the history. Appearance setters change the layer without an entry, whereas mask
 * and lock changes that take effect are recorded and can be undone. Mask strokes run as a sequence
 * of begin, moves and end or cancel, using the brush tip set beforehand. Results are read from the
 * document itself and, where visibility matters, from the composited picture. Layer state that
 * must bypass the history is written through EngineTestAccess.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "core/Errors.h"
#include "engine/Engine.h"
#include "engine/EngineTestAccess.h"
#include "engine/EngineTestSupport.h"

namespace zamo {
namespace {

// A one-layer document of 6 x 4, so a canvas-sized mask has 24 entries. L() and Id() mean whatever
// layer is at index 0 at the time of the call; a test that reorders layers has to keep the id
// instead.
struct Fixture {
    Engine E{"Untitled", 6, 4, true};

    Document& Doc() { return EngineTestAccess::Doc(E); }
    Layer& L() { return *Doc().Layers[0]; }
    uint64_t Id() { return L().Id; }
    int32_t Entries() { return Doc().History.EntryCount(); }
};

TEST(EngineLayerPropertiesTest, AppearanceSettersClampAndRecordNothing) {
    // One setter call paired with the condition the layer must meet afterwards. Name labels the
    // failing case in the trace.
    struct Case {
        const char* Name;
        std::function<void(Engine&, uint64_t)> Set;
        std::function<bool(const Layer&)> Holds;
    };
    // Values outside 0..1 land on the nearer end: 1.7 becomes 1 and -0.2 becomes 0. The exact
    // float comparisons work because 0, 0.25 and 1 have exact binary forms.
    const std::vector<Case> cases{
        {"opacity above 1", [](Engine& e, uint64_t id) { e.LayerProperties().SetLayerOpacity(id, 1.7f); },
         [](const Layer& l) { return l.Opacity == 1.0f; }},
        {"opacity below 0", [](Engine& e, uint64_t id) { e.LayerProperties().SetLayerOpacity(id, -0.2f); },
         [](const Layer& l) { return l.Opacity == 0.0f; }},
        {"opacity inside", [](Engine& e, uint64_t id) { e.LayerProperties().SetLayerOpacity(id, 0.25f); },
         [](const Layer& l) { return l.Opacity == 0.25f; }},
        {"fill opacity above 1", [](Engine& e, uint64_t id) { e.LayerProperties().SetLayerFillOpacity(id, 3.0f); },
         [](const Layer& l) { return l.FillOpacity == 1.0f; }},
        {"fill opacity below 0", [](Engine& e, uint64_t id) { e.LayerProperties().SetLayerFillOpacity(id, -1.0f); },
         [](const Layer& l) { return l.FillOpacity == 0.0f; }},
        {"blend mode", [](Engine& e, uint64_t id) { e.LayerProperties().SetLayerBlendMode(id, BlendMode::Multiply); },
         [](const Layer& l) { return l.BlendMode == BlendMode::Multiply; }},
        {"clipping", [](Engine& e, uint64_t id) { e.LayerProperties().SetLayerClippingMask(id, true); },
         [](const Layer& l) { return l.ClippingMask; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Fixture f;
        // Cleared so that the flag checked after the call can only have been set by the setter.
        f.Doc().Modified = false;
        const uint64_t revision = f.Doc().ChangeCounter;
        const uint64_t generation = f.E.Rendering().LayerPropertyGeneration(f.Id());
        c.Set(f.E, f.Id());
        EXPECT_TRUE(c.Holds(f.L()));
        EXPECT_TRUE(f.Doc().Modified);
        // Exactly one step for the counter and for the layer's generation: a setter that notified
        // twice would fail here.
        EXPECT_EQ(f.Doc().ChangeCounter, revision + 1);
        EXPECT_EQ(f.E.Rendering().LayerPropertyGeneration(f.Id()), generation + 1);
        EXPECT_EQ(f.Entries(), 0);
    }
}

TEST(EngineLayerPropertiesTest, NanAndUnknownIdsChangeNothing) {
    Fixture f;
    // The starting values 0.5 and 0.75 are neither end of the range, so a NaN that was clamped to
    // 0 or 1 would show up below.
    f.E.LayerProperties().SetLayerOpacity(f.Id(), 0.5f);
    f.E.LayerProperties().SetLayerFillOpacity(f.Id(), 0.75f);
    f.Doc().Modified = false;
    const uint64_t revision = f.Doc().ChangeCounter;
    const uint64_t generation = f.E.Rendering().DocumentGeneration();
    f.E.LayerProperties().SetLayerOpacity(f.Id(), NAN);
    f.E.LayerProperties().SetLayerFillOpacity(f.Id(), NAN);
    // The fixture has a single layer, so its id plus 1000 matches none. Setters without a result
    // must ignore it, and those with one must return false.
    const uint64_t unknown = f.Id() + 1000;
    f.E.LayerProperties().SetLayerOpacity(unknown, 0.1f);
    f.E.LayerProperties().SetLayerFillOpacity(unknown, 0.1f);
    f.E.LayerProperties().SetLayerBlendMode(unknown, BlendMode::Screen);
    f.E.LayerProperties().SetLayerClippingMask(unknown, true);
    EXPECT_FALSE(f.E.Masks().AddLayerMask(unknown));
    EXPECT_FALSE(f.E.Masks().SetLayerMaskDisabled(unknown, true));
    f.E.Masks().LockLayer(unknown, true);
    EXPECT_FALSE(f.E.Masks().SetLayerLockFlags(unknown, LayerLockFlags::Paint));
    EXPECT_FALSE(f.E.Masks().IsLayerLocked(unknown));
    EXPECT_FALSE(f.E.Masks().IsLayerPositionLocked(unknown));
    EXPECT_FALSE(f.E.Masks().IsLayerPaintLocked(unknown));
    EXPECT_FALSE(f.E.Masks().IsLayerTransparencyLocked(unknown));

    EXPECT_EQ(f.L().Opacity, 0.5f);
    EXPECT_EQ(f.L().FillOpacity, 0.75f);
    EXPECT_FALSE(f.Doc().Modified);
    EXPECT_EQ(f.Doc().ChangeCounter, revision);
    // The document-wide generation is compared too, since a call with an unknown id has no layer
    // of its own whose generation could be read.
    EXPECT_EQ(f.E.Rendering().DocumentGeneration(), generation);
    EXPECT_EQ(f.Entries(), 0);
}

// Draws every shape as one opaque pixel per shape at (index, 0).
struct CountingRasterizer : IVectorRasterizer {
    // Counts whole-layer redraws. It is mutable because the interface's drawing methods are const.
    mutable int Layers = 0;
    // Draws nothing, so pixels found in the layer afterwards come from the whole-layer call below.
    void RasterizeShape(Layer&, const VectorShape&, DrawOps::SelectionMask) const override {}
    void RasterizeVectorLayer(Layer& layer) const override {
        ++Layers;
        const auto& shapes = std::get<VectorData>(layer.Data).Shapes;
        for (size_t i = 0; i < shapes.size(); ++i) layer.SetPixel(static_cast<int32_t>(i), 0, {1, 2, 3, 255});
    }
};

TEST(EngineLayerPropertiesTest, FillOpacityRedrawsAVectorLayer) {
    Fixture f;
    // The test keeps its own shared pointer so it can read the count after the engine has been
    // given the rasterizer.
    auto rasterizer = std::make_shared<CountingRasterizer>();
    f.E.SetVectorRasterizer(rasterizer);
    const uint64_t id = f.E.LayerList().AddVectorLayer("Shapes");
    Layer& layer = *f.Doc().GetLayerByIdMut(id);
    std::get<VectorData>(layer.Data).Shapes.push_back(RectShape{});
    layer.SetPixel(5, 3, {9, 9, 9, 255});
    f.E.LayerProperties().SetLayerFillOpacity(id, 0.5f);
    EXPECT_EQ(rasterizer->Layers, 1);
    // The old pixels are cleared before the shapes are drawn again.
    EXPECT_EQ(layer.GetPixel(5, 3), (Rgba{0, 0, 0, 0}));
    EXPECT_EQ(layer.GetPixel(0, 0), (Rgba{1, 2, 3, 255}));
    EXPECT_TRUE(layer.Dirty);
    // This id belongs to the raster layer at index 0, which has no shapes to redraw, so the count
    // stays at 1.
    f.E.LayerProperties().SetLayerFillOpacity(f.Id(), 0.5f);
    EXPECT_EQ(rasterizer->Layers, 1);
}

TEST(EngineLayerPropertiesTest, MasksAreAddedAndSwitchedWithHistory) {
    Fixture f;
    // Leaves a stroke pending. Were it recorded after the mask, undo would take the two back in
    // the wrong order.
    QueueOnePixelStroke(f.E, f.Id());
    ASSERT_TRUE(f.E.Masks().AddLayerMask(f.Id()));
    // The queued stroke went into the history first.
    ASSERT_EQ(f.Entries(), 2);
    EXPECT_EQ(f.Doc().History.EntryDescription(1), "Add Layer Mask");
    EXPECT_EQ(f.L().Mask, std::vector<uint8_t>(24, 255));
    EXPECT_EQ(f.L().MaskDefaultColor, 255);
    // The bounds are in the order top, left, bottom, right, so a canvas 6 wide and 4 high gives 0,
    // 0, 4, 6.
    EXPECT_EQ(f.L().MaskBounds, (LayerMaskBounds{0, 0, 4, 6}));
    EXPECT_FALSE(f.E.Masks().AddLayerMask(f.Id()));

    EXPECT_TRUE(f.E.Masks().SetLayerMaskDisabled(f.Id(), true));
    // Asking for the state the mask already has returns false and records nothing, which is why
    // the count is 3 and not 4.
    EXPECT_FALSE(f.E.Masks().SetLayerMaskDisabled(f.Id(), true));
    EXPECT_TRUE(f.L().MaskDisabled);
    EXPECT_EQ(f.Entries(), 3);
    EXPECT_EQ(f.Doc().History.EntryDescription(2), "Disable Layer Mask");
    f.E.History().Undo();
    EXPECT_FALSE(f.L().MaskDisabled);
    f.E.History().Undo();
    EXPECT_FALSE(f.L().Mask.has_value());
    EXPECT_FALSE(f.L().MaskBounds.has_value());
    f.E.History().Redo();
    EXPECT_EQ(f.L().Mask, std::vector<uint8_t>(24, 255));
    // Two undos and one redo leave the mask present but not yet disabled, so enabling it is no
    // change.
    EXPECT_FALSE(f.E.Masks().SetLayerMaskDisabled(f.Id(), false));

    // A canvas-sized mask is copied with default colour 0; any other size
    // gives a white mask.
    Fixture g;
    std::vector<uint8_t> given(24, 7);
    ASSERT_TRUE(g.E.Masks().AddLayerMask(g.Id(), given));
    // Altered after the call; the layer must still hold 7 in its first entry.
    given[0] = 99;
    EXPECT_EQ(g.L().Mask, std::vector<uint8_t>(24, 7));
    EXPECT_EQ(g.L().MaskDefaultColor, 0);
    Fixture h;
    // Five entries do not cover the 24 pixels. The mask is still added, but the given values are
    // not used.
    const std::vector<uint8_t> small(5, 7);
    ASSERT_TRUE(h.E.Masks().AddLayerMask(h.Id(), small));
    EXPECT_EQ(h.L().Mask, std::vector<uint8_t>(24, 255));
    EXPECT_EQ(h.L().MaskDefaultColor, 255);
}

// Apply takes the mask into a painted layer's alpha and leaves the picture
// as it was; Delete drops it; each is one entry that undo takes back whole.
TEST(EngineLayerPropertiesTest, AMaskIsAppliedIntoAPaintedLayerOrDeleted) {
    Engine e{"Masks", 6, 4, true};
    Document& doc = EngineTestAccess::Doc(e);
    Layer& under = *doc.Layers[0];
    // An opaque white layer underneath makes any change of alpha in the layer above visible in the
    // composite.
    std::fill(under.Pixels.begin(), under.Pixels.end(), uint8_t{255});
    // The pixels were written directly, so the layer has to be told before anything is composited
    // from it.
    under.MarkContentChanged();
    const uint64_t id = e.LayerList().AddLayer("Paint");
    Layer& paint = *doc.GetLayerByIdMut(id);
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 6; ++x) paint.SetPixel(x, y, {200, 40, 10, static_cast<uint8_t>(100 + 30 * x)});
    paint.MarkContentChanged();
    std::vector<uint8_t> mask(24);
    // Each pixel gets its own mask value, from 0 up to 23 * 11 = 253, which still fits a byte. A
    // mask applied with a shifted index would therefore be noticed.
    for (size_t i = 0; i < mask.size(); ++i) mask[i] = static_cast<uint8_t>(i * 11);
    ASSERT_TRUE(e.Masks().AddLayerMask(id, mask));
    // The picture with the mask still separate, kept as the reference for the picture after it has
    // been applied.
    const std::vector<uint8_t> masked = e.Rendering().GetCompositePixels();
    const std::vector<uint8_t> pixels = doc.GetLayerById(id)->Pixels;
    const int32_t entries = doc.History.EntryCount();

    ASSERT_EQ(e.Masks().ApplyLayerMask(id), EngineMasks::MaskApplication::Applied);
    EXPECT_EQ(doc.History.EntryDescription(entries), "Apply Layer Mask");
    const Layer& applied = *doc.GetLayerById(id);
    EXPECT_FALSE(applied.Mask.has_value());
    // Pixel (5, 3) has index 3 * 6 + 5 = 23, so its alpha is 250 and its mask 253. The product is
    // 63250, and adding 127 before dividing by 255 rounds to the nearest value, 248.
    EXPECT_EQ(applied.GetPixel(5, 3)[3], ((100 + 150) * 23 * 11 + 127) / 255);
    EXPECT_EQ(applied.GetPixel(2, 1)[0], 200) << "the colour stays";
    const std::vector<uint8_t> after = e.Rendering().GetCompositePixels();
    ASSERT_EQ(after.size(), masked.size());
    // Applying rounds the alpha to a whole byte before the layer is blended, so a result may
    // differ by one from blending with the separate mask.
    for (size_t i = 0; i < after.size(); ++i) ASSERT_NEAR(after[i], masked[i], 1) << "byte " << i;
    // Copied now, because the undo changes the layer's pixels and the redo has to be compared with
    // this state.
    const std::vector<uint8_t> appliedPixels = applied.Pixels;
    e.History().Undo();
    EXPECT_EQ(doc.GetLayerById(id)->Pixels, pixels);
    EXPECT_EQ(doc.GetLayerById(id)->Mask, mask);
    e.History().Redo();
    EXPECT_EQ(doc.GetLayerById(id)->Pixels, appliedPixels);
    EXPECT_FALSE(doc.GetLayerById(id)->Mask.has_value());
    EXPECT_EQ(e.Masks().ApplyLayerMask(id), EngineMasks::MaskApplication::NoMask);
    EXPECT_FALSE(e.Masks().DeleteLayerMask(id));

    // Delete: the mask goes and the pixels stay, undone whole.
    ASSERT_TRUE(e.Masks().AddLayerMask(id, mask));
    // Disabled before it is deleted, so the undo has to bring back the flag along with the mask.
    ASSERT_TRUE(e.Masks().SetLayerMaskDisabled(id, true));
    ASSERT_TRUE(e.Masks().DeleteLayerMask(id));
    EXPECT_EQ(doc.History.EntryDescription(doc.History.Current()), "Delete Layer Mask");
    EXPECT_FALSE(doc.GetLayerById(id)->Mask.has_value());
    EXPECT_EQ(doc.GetLayerById(id)->Pixels, appliedPixels);
    e.History().Undo();
    EXPECT_EQ(doc.GetLayerById(id)->Mask, mask);
    EXPECT_TRUE(doc.GetLayerById(id)->MaskDisabled);

    // Only a painted layer whose pixels may change takes its mask in.
    e.Masks().SetLayerLockFlags(id, LayerLockFlags::Paint);
    // The preceding undo gave the layer its mask back, so the answer is about the paint lock and
    // not about a missing mask.
    EXPECT_EQ(e.Masks().ApplyLayerMask(id), EngineMasks::MaskApplication::Locked);
    const uint64_t shapes = e.LayerList().AddVectorLayer("Shapes");
    // A vector layer may carry a mask; it only cannot take one into its pixels. The refused call
    // must leave that mask in place.
    ASSERT_TRUE(e.Masks().AddLayerMask(shapes));
    EXPECT_EQ(e.Masks().ApplyLayerMask(shapes), EngineMasks::MaskApplication::NotPainted);
    EXPECT_TRUE(doc.GetLayerById(shapes)->Mask.has_value());
}

// A layer's mask is painted with round dabs toward a grey: 0 hides, 255
// shows. One stroke is one step, undone and redone whole; a mask held over
// other bounds (as PSD files keep them) is laid over the canvas first, and an
// undo gives it back as it was.
// The brush paints a mask only while its layer is the active one: a layer
// made active some other way (a new one, an undo) hides it, and choosing
// another layer ends it, so that coming back paints the pixels.
TEST(EngineLayerPropertiesTest, TheEditedMaskIsOnlyTheActiveLayers) {
    Engine e{"Masks", 20, 10, true};
    const uint64_t masked = e.LayerList().AddLayer("Masked");
    ASSERT_TRUE(e.Masks().AddLayerMask(masked));
    // Chosen while the layer is already active, since AddLayer made it so.
    e.Masks().SetEditingMask(masked);
    ASSERT_EQ(e.Masks().EditingMask(), masked);
    e.LayerList().SetActiveLayer(masked);
    EXPECT_EQ(e.Masks().EditingMask(), masked) << "choosing the same layer keeps it";

    const uint64_t added = e.LayerList().AddLayer("Added");
    ASSERT_EQ(e.LayerList().ActiveLayerId(), added);
    // The choice is hidden here but not forgotten: the undo below makes the masked layer active
    // again and the choice returns without being set anew.
    EXPECT_FALSE(e.Masks().EditingMask());
    EXPECT_FALSE(e.Masks().BeginMaskStroke(added)) << "the new layer has no mask";
    e.History().Undo();
    ASSERT_EQ(e.LayerList().ActiveLayerId(), masked);
    EXPECT_EQ(e.Masks().EditingMask(), masked) << "the undo gave its layer back";

    const uint64_t other = e.LayerList().GetAllLayerIds().front();
    e.LayerList().SetActiveLayer(other);
    // Unlike the new layer above, an explicit choice of another layer drops the editing state for
    // good, as the return to the masked layer shows.
    EXPECT_FALSE(e.Masks().EditingMask());
    e.LayerList().SetActiveLayer(masked);
    EXPECT_FALSE(e.Masks().EditingMask()) << "back on the layer the brush paints its pixels";
}

TEST(EngineLayerPropertiesTest, ALayersMaskIsPaintedOneStepAStroke) {
    constexpr int32_t W = 40, H = 30;
    Engine e{"Masks", W, H, true};
    Document& doc = EngineTestAccess::Doc(e);
    // White below and blue 200 above: where the mask hides the upper layer, the blue channel of
    // the composite reads 255 instead of 200.
    std::fill(doc.Layers[0]->Pixels.begin(), doc.Layers[0]->Pixels.end(), uint8_t{255});
    doc.Layers[0]->MarkContentChanged();
    const uint64_t id = e.LayerList().AddLayer("Paint");
    Layer& paint = *doc.GetLayerByIdMut(id);
    for (int32_t y = 0; y < H; ++y)
        for (int32_t x = 0; x < W; ++x) paint.SetPixel(x, y, {0, 0, 200, 255});
    paint.MarkContentChanged();
    EXPECT_FALSE(e.Masks().BeginMaskStroke(id)) << "no mask to paint";
    ASSERT_TRUE(e.Masks().AddLayerMask(id));
    // Reads the blue byte of one composited pixel. The composite is asked for on each call, so it
    // also shows a stroke that is still running.
    const auto shown = [&](int32_t x, int32_t y) {
        return e.Rendering().GetCompositePixels()[4 * (static_cast<size_t>(y) * W + x) + 2];
    };
    ASSERT_EQ(shown(20, 10), 200);
    const int32_t entries = doc.History.EntryCount();

    ASSERT_TRUE(e.Masks().BeginMaskStroke(id));
    e.Masks().MaskStrokeTo(10, 10, 0, 6, 1, 1);
    // The arguments used here are position, grey and size, with opacity in sixth place. The point
    // (20, 10) lies between the two samples, so it is painted only if the gap between them is
    // filled.
    e.Masks().MaskStrokeTo(30, 10, 0, 6, 1, 1);
    EXPECT_EQ(shown(20, 10), 255) << "hidden as the stroke goes";
    e.Masks().EndMaskStroke();
    EXPECT_EQ(doc.History.EntryCount(), entries + 1);
    EXPECT_EQ(doc.History.EntryDescription(doc.History.Current()), "Paint Layer Mask");
    const std::vector<uint8_t> painted = *doc.GetLayerById(id)->Mask;
    // Mask entries are addressed as y * W + x, here 10 * 40 + 20 = 420. The entry in row 25 is far
    // outside a stroke 6 wide and must stay 255.
    EXPECT_EQ(painted[10 * W + 20], 0);
    EXPECT_EQ(painted[25 * W + 20], 255);
    EXPECT_EQ(shown(20, 25), 200);
    EXPECT_EQ(shown(20, 10), 255);
    // Painting a mask hides the layer only in the composite; its stored blue value must still be
    // 200.
    EXPECT_EQ(doc.GetLayerById(id)->Pixels[4 * (10 * W + 20) + 2], 200) << "the pixels stay";
    e.History().Undo();
    EXPECT_EQ(*doc.GetLayerById(id)->Mask, std::vector<uint8_t>(W * H, 255));
    EXPECT_EQ(shown(20, 10), 200);
    e.History().Redo();
    EXPECT_EQ(*doc.GetLayerById(id)->Mask, painted);

    // Half opacity, soft: a grey; white paints back.
    ASSERT_TRUE(e.Masks().BeginMaskStroke(id));
    e.Masks().MaskStrokeTo(5, 25, 255, 4, 1, 0.5f);
    e.Masks().EndMaskStroke();
    EXPECT_EQ((*doc.GetLayerById(id)->Mask)[25 * W + 5], 255) << "already white";
    ASSERT_TRUE(e.Masks().BeginMaskStroke(id));
    e.Masks().MaskStrokeTo(20, 10, 255, 4, 1, 0.5f);
    e.Masks().EndMaskStroke();
    // The first stroke left 0 here. Half opacity toward 255 gives 127.5, stored as 128.
    EXPECT_EQ((*doc.GetLayerById(id)->Mask)[10 * W + 20], 128);

    // A stroke that changes nothing, or one cancelled, leaves no step.
    const int32_t before = doc.History.EntryCount();
    const std::vector<uint8_t> kept = *doc.GetLayerById(id)->Mask;
    ASSERT_TRUE(e.Masks().BeginMaskStroke(id));
    e.Masks().MaskStrokeTo(5, 25, 255, 4, 1, 1);
    e.Masks().EndMaskStroke();
    // Paints black over white, so without the cancel both the mask and the picture would differ.
    ASSERT_TRUE(e.Masks().BeginMaskStroke(id));
    e.Masks().MaskStrokeTo(5, 25, 0, 8, 1, 1);
    e.Masks().CancelMaskStroke();
    EXPECT_EQ(doc.History.EntryCount(), before);
    EXPECT_EQ(*doc.GetLayerById(id)->Mask, kept);
    // The composite is checked as well as the mask, because a cancel must also redraw what the
    // stroke had already hidden.
    EXPECT_EQ(shown(5, 25), 200);

    // An undo while a stroke runs ends the stroke, then takes it back whole.
    ASSERT_TRUE(e.Masks().BeginMaskStroke(id));
    e.Masks().MaskStrokeTo(5, 5, 0, 4, 1, 1);
    // The running stroke is turned into an entry first and that entry is then undone. If the older
    // entry were undone instead, the mask would not match the kept copy.
    e.History().Undo();
    EXPECT_FALSE(e.Masks().MaskStrokeActive());
    EXPECT_EQ(*doc.GetLayerById(id)->Mask, kept);
    // No stroke is active any more, so this move and the end after it must be ignored and not
    // start a new stroke.
    e.Masks().MaskStrokeTo(8, 5, 0, 4, 1, 1);
    e.Masks().EndMaskStroke();
    EXPECT_EQ(*doc.GetLayerById(id)->Mask, kept) << "the rest of the drag paints nothing";
    // Redo finds the interrupted stroke, which shows that it was recorded and not thrown away.
    e.History().Redo();
    EXPECT_EQ((*doc.GetLayerById(id)->Mask)[5 * W + 5], 0);
    e.History().Undo();

    // A mask over a part of the canvas, its default colour around it.
    Layer& layer = *doc.GetLayerByIdMut(id);
    // Written directly, so the history knows nothing of this mask. Its 100 entries match the
    // bounds: rows 2 to 12 and columns 3 to 13, end exclusive, are 10 by 10.
    layer.Mask = std::vector<uint8_t>(100, 0);
    layer.MaskBounds = LayerMaskBounds{2, 3, 12, 13};
    layer.MaskDefaultColor = 255;
    ASSERT_TRUE(e.Masks().BeginMaskStroke(id));
    // The dab lies outside the old bounds, so it can be stored only once the mask covers the whole
    // canvas.
    e.Masks().MaskStrokeTo(30, 25, 0, 2, 1, 1);
    e.Masks().EndMaskStroke();
    const Layer& whole = *doc.GetLayerById(id);
    EXPECT_EQ(whole.MaskBounds, (LayerMaskBounds{0, 0, H, W}));
    ASSERT_EQ(whole.Mask->size(), size_t{W * H});
    // Point (6, 5) is inside the old bounds and keeps its 0. Point (6, 20) is below them and takes
    // the default colour 255.
    EXPECT_EQ((*whole.Mask)[5 * W + 6], 0) << "what it held";
    EXPECT_EQ((*whole.Mask)[20 * W + 6], 255) << "its default colour";
    EXPECT_EQ((*whole.Mask)[25 * W + 30], 0) << "the stroke";
    e.History().Undo();
    // Undo must restore the small mask together with its bounds; 100 entries read with canvas
    // bounds would not fit.
    EXPECT_EQ(doc.GetLayerById(id)->MaskBounds, (LayerMaskBounds{2, 3, 12, 13}));
    EXPECT_EQ(*doc.GetLayerById(id)->Mask, std::vector<uint8_t>(100, 0));

    // Locked pixels lock the mask too.
    e.Masks().SetLayerLockFlags(id, LayerLockFlags::Paint);
    // The paint lock is checked when a stroke begins, so a refused stroke must not leave the
    // active state behind.
    EXPECT_FALSE(e.Masks().BeginMaskStroke(id));
    EXPECT_FALSE(e.Masks().MaskStrokeActive());
}

// A mask is painted as the brush paints a layer: one stroke goes no further
// than the brush's opacity however often it crosses itself, each dab adds the
// flow, the dabs lie the brush's spacing apart from one move to the next, and
// a square tip paints square dabs.
TEST(EngineLayerPropertiesTest, AMaskStrokeTakesTheBrushsOpacityFlowSpacingAndTip) {
    constexpr int32_t W = 40, H = 30;
    // The brush settings that vary between the cases. Size is passed with each move, while the
    // others are set on the engine's tip before the stroke.
    struct Brush {
        float Opacity, Flow, Spacing;
        BrushStyle Style;
        float Size;
    };
    struct Case {
        const char* Name;
        Brush Tip;
        std::vector<PointF> Path;
        std::vector<std::pair<PointF, int>> Expected;
    };
    // Goes there, back and there again, so (20, 10) is crossed three times within one stroke.
    const std::vector<PointF> back{{10, 10}, {30, 10}, {10, 10}, {30, 10}};
    std::vector<PointF> onePixelMoves;
    // Each move is one pixel long. At size 6 and spacing 2 the dabs lie 12 pixels apart, at x = 5,
    // 17 and 29, so the distance covered has to carry over between moves; 11 and 23 fall in the
    // gaps.
    for (int x = 5; x <= 35; ++x) onePixelMoves.push_back({static_cast<float>(x), 25});
    // Half opacity caps the stroke at 255 * 0.5, about 128, however often it crosses. A quarter
    // flow leaves 255 * 0.75, about 191, after one dab, and repeated dabs go on darkening toward
    // 0.
    const Brush half{0.5f, 1, 0.25f, BrushStyle::Round, 6}, quarterFlow{1, 0.25f, 0.25f, BrushStyle::Round, 6};
    // The tip cases use a dab of size 8 at (20, 15), which reaches 4 pixels out. Point (23, 18) is
    // 3 across and 3 down, about 4.2 from the centre, so a square covers it and a circle does not.
    const Case cases[] = {
        {"half opacity, crossed three times", half, back, {{{20, 10}, 128}, {{20, 20}, 255}}},
        {"a quarter flow, one dab", quarterFlow, {{20, 20}}, {{{20, 20}, 191}}},
        {"a quarter flow builds up", quarterFlow, back, {{{20, 10}, 0}}},
        {"twice the size apart",
         {1, 1, 2, BrushStyle::Round, 6},
         onePixelMoves,
         {{{5, 25}, 0}, {{11, 25}, 255}, {{17, 25}, 0}, {{23, 25}, 255}, {{29, 25}, 0}}},
        {"a square tip", {1, 1, 0.25f, BrushStyle::Square, 8}, {{20, 15}}, {{{23, 18}, 0}, {{25, 15}, 255}}},
        {"a round tip", {1, 1, 0.25f, BrushStyle::Round, 8}, {{20, 15}}, {{{23, 18}, 255}, {{23, 15}, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Engine e{"Masks", W, H, true};
        const uint64_t id = e.LayerList().AddLayer("Paint");
        ASSERT_TRUE(e.Masks().AddLayerMask(id));
        BrushTip tip;
        tip.Opacity = c.Tip.Opacity;
        tip.Flow = c.Tip.Flow;
        tip.Spacing = c.Tip.Spacing;
        tip.Style = c.Tip.Style;
        // Set before the stroke begins, so that the whole stroke is painted with this tip.
        e.Painting().SetBrushTip(tip);
        ASSERT_TRUE(e.Masks().BeginMaskStroke(id));
        // The last two arguments are full strength in all cases, so any weaker result comes from
        // the tip's own settings.
        for (const PointF& p : c.Path) e.Masks().MaskStrokeTo(p.X, p.Y, 0, c.Tip.Size, 1, 1);
        e.Masks().EndMaskStroke();
        const std::vector<uint8_t>& mask = *EngineTestAccess::Doc(e).GetLayerById(id)->Mask;
        for (const auto& [at, grey] : c.Expected)
            EXPECT_NEAR(mask[static_cast<size_t>(at.Y) * W + static_cast<size_t>(at.X)], grey, 8)
                << at.X << ", " << at.Y;
    }

    // A second stroke at half opacity takes half of what is left, on a
    // canvas wide enough for the stroke to cross tiles of its own.
    constexpr int32_t Wide = 150, High = 100;
    // A new document for the two-stroke check. Its size of 150 x 100 lets the stroke run far
    // enough to meet several tiles.
    Engine e{"Masks", Wide, High, true};
    const uint64_t id = e.LayerList().AddLayer("Paint");
    ASSERT_TRUE(e.Masks().AddLayerMask(id));
    BrushTip tip;
    tip.Opacity = 0.5f;
    e.Painting().SetBrushTip(tip);
    const std::vector<PointF> across{{5, 70}, {145, 70}, {5, 70}};
    // Returns a copy of the mask as it is at the time of the call, so the checks after the second
    // stroke do not read an old state.
    const auto mask = [&] { return *EngineTestAccess::Doc(e).GetLayerById(id)->Mask; };
    // The first stroke takes 255 to about 128 and the second halves that to 64. The cap holds
    // within one stroke, even though the path runs both ways, and starts afresh with the next.
    for (const int grey : {128, 64}) {
        ASSERT_TRUE(e.Masks().BeginMaskStroke(id));
        for (const PointF& p : across) e.Masks().MaskStrokeTo(p.X, p.Y, 0, 6, 1, 1);
        e.Masks().EndMaskStroke();
        // The pairs 63 and 64, and 127 and 128, lie on both sides of multiples of 64, where a seam
        // between tiles of that size would show.
        for (const int x : {5, 63, 64, 127, 128, 145}) EXPECT_EQ(mask()[70 * Wide + x], grey) << x;
        EXPECT_EQ(mask()[20 * Wide + 70], 255);
    }
}

// The pen's pressure reaches a mask stroke as it reaches the pixels: a light
// touch lays a narrower, fainter dab, the pose's pressure stands in for the
// pen's when the brush says so, and size, opacity and flow bound to the
// pressure follow it. The mask was painted as if every sample were at full pressure.
TEST(EngineLayerPropertiesTest, AMaskStrokeTakesThePensPressureAndTheBrushsPressureDynamics) {
    constexpr int32_t W = 40, H = 30;
    // Expected mask values at the centre of a single dab and at two and four pixels to its right,
    // which together show both its strength and its width.
    struct Case {
        const char* Name;
        float Pressure;
        std::function<void(BrushTip&)> Dynamics;
        int Centre, TwoAway, FourAway;
    };
    const auto none = [](BrushTip&) {};
    // Pressure scales size and strength. At 0.5 the size 12 becomes 6, so the dab reaches 3 pixels
    // and leaves 128 two away but 255 four away. At 0.25 it reaches 1.5 pixels and leaves 255 *
    // 0.75, about 191, at the centre.
    const Case cases[] = {
        {"full pressure", 1, none, 0, 0, 0},
        {"half pressure", 0.5f, none, 128, 128, 255},
        {"a light touch", 0.25f, none, 191, 255, 255},
        {"the pose's pressure in place of the pen's", 1,
         [](BrushTip& t) {
             BrushPose pose;
             // Both switches are set for the override. The pen reports 1 in this case, so values
             // equal to the light touch can only come from the pose's 0.25.
             pose.Enabled = pose.OverridePressure = true;
             pose.Pressure = 0.25f;
             t.Pose = std::make_shared<const BrushPose>(pose);
         },
         191, 255, 255},
        {"size follows the pressure", 0.5f,
         [](BrushTip& t) {
             BrushShapeDynamics shape;
             shape.Enabled = true;
             // Size now takes the pressure twice: 12 * 0.5 * 0.5 = 3, a reach of 1.5 pixels, so
             // two away stays white. The strength is still halved once, giving 128.
             shape.SizeDynamic.Control = 2;
             t.ShapeDynamics = std::make_shared<const BrushShapeDynamics>(shape);
         },
         128, 255, 255},
        {"opacity follows the pressure", 0.5f,
         [](BrushTip& t) {
             BrushTransfer transfer;
             transfer.Enabled = true;
             // Opacity takes the pressure twice, 0.5 * 0.5 = 0.25, which leaves 191. The size is
             // halved only once, so two pixels away is still covered.
             transfer.OpacityDynamic.Control = 2;
             t.Transfer = std::make_shared<const BrushTransfer>(transfer);
         },
         191, 191, 255},
        // The transfer's flow dynamic is carried and not read, as on pixels.
        {"flow bound to the pressure", 0.5f,
         [](BrushTip& t) {
             BrushTransfer transfer;
             transfer.Enabled = true;
             // The expected values equal those of plain half pressure. If this setting were
             // applied, the centre would come out lighter than 128.
             transfer.FlowDynamic.Control = 2;
             t.Transfer = std::make_shared<const BrushTransfer>(transfer);
         },
         128, 128, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Engine e{"Masks", W, H, true};
        const uint64_t id = e.LayerList().AddLayer("Paint");
        ASSERT_TRUE(e.Masks().AddLayerMask(id));
        BrushTip tip;
        c.Dynamics(tip);
        e.Painting().SetBrushTip(tip);
        ASSERT_TRUE(e.Masks().BeginMaskStroke(id));
        // The seventh argument is the pen's pressure. A single sample lays a single dab, so no
        // overlap hides its strength.
        e.Masks().MaskStrokeTo(20, 15, 0, 12, 1, 1, c.Pressure);
        e.Masks().EndMaskStroke();
        const std::vector<uint8_t>& mask = *EngineTestAccess::Doc(e).GetLayerById(id)->Mask;
        EXPECT_EQ(mask[15 * W + 20], c.Centre);
        EXPECT_EQ(mask[15 * W + 22], c.TwoAway);
        EXPECT_EQ(mask[15 * W + 24], c.FourAway);
    }

    // Between two samples the pressure runs from one to the other.
    Engine e{"Masks", W, H, true};
    const uint64_t id = e.LayerList().AddLayer("Paint");
    ASSERT_TRUE(e.Masks().AddLayerMask(id));
    ASSERT_TRUE(e.Masks().BeginMaskStroke(id));
    e.Masks().MaskStrokeTo(5, 15, 0, 8, 1, 1, 1);
    // Pressure falls from 1 to 0.1 over 30 pixels. At x = 8 it is about 0.91, a dab reaching some
    // 3.6 pixels; at x = 31 it is about 0.22 and the reach is under one pixel.
    e.Masks().MaskStrokeTo(35, 15, 0, 8, 1, 1, 0.1f);
    e.Masks().EndMaskStroke();
    const std::vector<uint8_t>& mask = *EngineTestAccess::Doc(e).GetLayerById(id)->Mask;
    EXPECT_EQ(mask[15 * W + 8], 0) << "dark where the pen pressed";
    // Row 12 is three pixels from the stroke's line, near the edge of the wide dabs, so a small
    // remainder is allowed instead of an exact 0.
    EXPECT_LT(mask[12 * W + 8], 16) << "and wide";
    EXPECT_GT(mask[15 * W + 31], 128) << "faint where it lifts";
    EXPECT_LT(mask[15 * W + 31], 255);
    EXPECT_EQ(mask[12 * W + 31], 255) << "and narrow";
}

TEST(EngineLayerPropertiesTest, MaskEntriesFollowTheirLayerAcrossUnrecordedMoves) {
    Fixture f;
    // Both ids are kept because the move puts the other layer at index 0, where the fixture's L()
    // looks.
    const uint64_t background = f.Id();
    const uint64_t top = f.E.LayerList().AddLayer("Top");
    ASSERT_TRUE(f.E.Masks().AddLayerMask(background));
    ASSERT_TRUE(f.E.Masks().AddLayerMask(top));
    // The move records nothing: the entry's list position now holds the
    // background.
    ASSERT_TRUE(f.E.LayerList().MoveLayer(top, 0));
    // The newest entry is the mask of the top layer. An undo that went by list position would take
    // the background's mask instead.
    f.E.History().Undo();
    EXPECT_FALSE(f.Doc().GetLayerById(top)->Mask.has_value());
    EXPECT_TRUE(f.Doc().GetLayerById(background)->Mask.has_value());
}

TEST(EngineLayerPropertiesTest, AMaskNeedsACanvasWhosePixelsFitACount) {
    Engine wide{"Untitled", 65536, 1, true};
    Document& doc = EngineTestAccess::Doc(wide);
    // Set directly, so no pixels of that size are allocated. 65536 * 65536 is 4294967296, one more
    // than an unsigned 32-bit count can hold.
    doc.Height = 65536;
    EXPECT_THROW(wide.Masks().AddLayerMask(doc.Layers[0]->Id), OverflowError);
    doc.Height = 0;
    // An empty canvas is an ordinary refusal that returns false, whereas the overflowing one
    // throws.
    EXPECT_FALSE(wide.Masks().AddLayerMask(doc.Layers[0]->Id));
}

TEST(EngineLayerPropertiesTest, LockFlags) {
    Fixture f;
    f.Doc().Modified = false;
    const uint64_t revision = f.Doc().ChangeCounter;
    f.E.Masks().LockLayer(f.Id(), true);
    EXPECT_TRUE(f.E.Masks().IsLayerLocked(f.Id()));
    // LockLayer sets the general flag without any partial flags, and that combination counts as
    // locked in every respect.
    EXPECT_TRUE(f.E.Masks().IsLayerPositionLocked(f.Id()));
    EXPECT_TRUE(f.E.Masks().IsLayerPaintLocked(f.Id()));
    EXPECT_TRUE(f.E.Masks().IsLayerTransparencyLocked(f.Id()));
    EXPECT_FALSE(Engine::CanEditRasterLayer(&f.L()));
    EXPECT_TRUE(f.Doc().Modified);
    // Locks set Modified only.
    EXPECT_EQ(f.Doc().ChangeCounter, revision);
    EXPECT_EQ(f.Entries(), 1);
    EXPECT_EQ(f.Doc().History.EntryDescription(0), "Lock Layer");
    // Locking a locked layer changes nothing, so no second entry appears.
    f.E.Masks().LockLayer(f.Id(), true);
    EXPECT_EQ(f.Entries(), 1);

    // Only the transparency lock is left: painting is allowed again, and the
    // layer still counts as locked.
    EXPECT_TRUE(f.E.Masks().SetLayerLockFlags(f.Id(), LayerLockFlags::Transparency));
    EXPECT_FALSE(f.E.Masks().SetLayerLockFlags(f.Id(), LayerLockFlags::Transparency));
    EXPECT_TRUE(f.E.Masks().IsLayerLocked(f.Id()));
    EXPECT_TRUE(f.E.Masks().IsLayerTransparencyLocked(f.Id()));
    EXPECT_FALSE(f.E.Masks().IsLayerPaintLocked(f.Id()));
    EXPECT_FALSE(f.E.Masks().IsLayerPositionLocked(f.Id()));
    // Choosing partial flags narrows the full lock: with transparency alone, painting is allowed
    // although the general flag is still set.
    EXPECT_TRUE(Engine::CanEditRasterLayer(&f.L()));

    // Locking a layer with partial flags keeps them (and changes nothing
    // here); unlocking clears flag and flags in one entry.
    f.E.Masks().LockLayer(f.Id(), true);
    // The layer is already locked, so the call must not widen the transparency lock into a full
    // one.
    EXPECT_EQ(f.L().LockFlags, LayerLockFlags::Transparency);
    EXPECT_EQ(f.Entries(), 2);
    f.E.Masks().LockLayer(f.Id(), false);
    EXPECT_FALSE(f.L().Locked);
    EXPECT_EQ(f.L().LockFlags, LayerLockFlags::None);
    EXPECT_EQ(f.Entries(), 3);
    f.E.Masks().LockLayer(f.Id(), false);
    EXPECT_EQ(f.Entries(), 3);

    // Takes back the unlock, which must return the general flag and the partial flags together.
    f.E.History().Undo();
    EXPECT_TRUE(f.L().Locked);
    EXPECT_EQ(f.L().LockFlags, LayerLockFlags::Transparency);
    // Takes back the change to partial flags. What remains is the first full lock: the general
    // flag set and no partial ones.
    f.E.History().Undo();
    EXPECT_TRUE(f.L().Locked);
    EXPECT_EQ(f.L().LockFlags, LayerLockFlags::None);

    // The partial flags are already None, yet the call returns true because it also clears the
    // general flag.
    EXPECT_TRUE(f.E.Masks().SetLayerLockFlags(f.Id(), LayerLockFlags::None));
    EXPECT_FALSE(f.L().Locked);
    EXPECT_FALSE(f.E.Masks().IsLayerLocked(f.Id()));
}

TEST(EngineLayerPropertiesTest, OnlyRasterLayersWithoutAPaintLockCanBePainted) {
    Fixture f;
    EXPECT_TRUE(Engine::CanEditRasterLayer(&f.L()));
    // A null layer is an accepted argument and simply cannot be painted, so callers may pass on
    // the result of a failed lookup.
    EXPECT_FALSE(Engine::CanEditRasterLayer(nullptr));
    const uint64_t vector = f.E.LayerList().AddVectorLayer("v");
    const uint64_t text = f.E.LayerList().AddTextLayer("t");
    const uint64_t group = f.E.LayerList().AddGroup("g");
    for (uint64_t id : {vector, text, group}) EXPECT_FALSE(Engine::CanEditRasterLayer(f.Doc().GetLayerById(id)));
    // A paint lock read from a file without the older flag still locks.
    f.L().LockFlags = LayerLockFlags::Paint;
    // The general flag is off here and only the paint flag is set, so the check has to read both.
    EXPECT_FALSE(Engine::CanEditRasterLayer(&f.L()));
    f.L().LockFlags = LayerLockFlags::Position;
    EXPECT_TRUE(Engine::CanEditRasterLayer(&f.L()));
    // A raster layer that carries another payload is not painted.
    f.L().LockFlags = LayerLockFlags::None;
    // Replaces the payload directly while the layer was created as a raster one, so the check must
    // look at the data as well as the kind of layer.
    f.L().Data = VectorData{};
    EXPECT_FALSE(Engine::CanEditRasterLayer(&f.L()));
}

}  // namespace
}  // namespace zamo
