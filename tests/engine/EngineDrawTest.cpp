/*
 * Checks the drawing calls under an engine's Painting() by what they leave in the layer pixels,
 * the history, the Modified flag, the dirty rectangle and the tile mirror. Fixture builds an
 * engine on a 100 x 60 document and reaches the document through EngineTestAccess, so a test can
 * arrange a layer by hand and read it back pixel by pixel. Primitives() is a shared table of draw
 * calls with their history labels; three tests run the whole table and one takes its first five
 * rows. The last tests swap in a stub rasterizer for vector shapes, so that mirrored copies land
 * on pixels known in advance.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "engine/Engine.h"
#include "engine/EngineTestAccess.h"

namespace zamo {
namespace {

using Bytes = std::vector<uint8_t>;
// Opaque, so a fully covered pixel reads alpha 255 and a weighted one shows its weight directly in
// alpha.
const Rgba kRed{255, 0, 0, 255};

// Starts with one fully transparent layer and an empty history. The tests rely on both when they
// expect all-zero pixels after an undo or exactly one entry after a draw.
struct Fixture {
    Engine E{"Untitled", 100, 60, true};

    Document& Doc() { return EngineTestAccess::Doc(E); }
    // Looks the layer up at each call, so it stays right when an undo, a redo or a new layer
    // changes the list. An added layer is read at index 1.
    Layer& L(size_t index = 0) { return *Doc().Layers[index]; }
    // Takes canvas coordinates, not buffer ones: after Narrow(20, 40) the layer's last column is x
    // = 59, and x = 19 lies outside it and reads as transparent.
    Rgba At(int32_t x, int32_t y) { return L().GetPixel(x, y); }
    int32_t Entries() { return Doc().History.EntryCount(); }
    // Entry 0 is the oldest, so with n entries before a draw the new one is Label(n). A missing
    // entry gives an empty string, which fails a comparison with a label instead of throwing.
    std::string Label(int32_t entry) { return Doc().History.EntryDescription(entry).value_or(""); }
    // Makes the first layer a transparent strip that covers the columns from left to left + width
    // - 1 at its full height. The fields are written directly, so no history entry arises and a
    // test can still expect its draw to be entry 0.
    void Narrow(int32_t left, uint32_t width) {
        L().Width = width;
        L().OffsetX = static_cast<float>(left);
        // The buffer has to hold exactly width x height x 4 bytes to agree with the fields set
        // above.
        L().Pixels.assign(static_cast<size_t>(width) * L().Height * 4, 0);
        // The tile mirror still describes the old width and offset, as the direct writes went past
        // it. It has to be rebuilt before the next draw.
        E.Rendering().ResetTileLayersFromDocument();
    }
    // Edits a default tip and sets it whole, so fields the edit leaves alone have their defaults,
    // not the values of an earlier tip.
    template <typename Edit>
    void SetTip(Edit edit) {
        BrushTip tip;
        edit(tip);
        E.Painting().SetBrushTip(tip);
    }
};

// Each primitive with the label it records.
struct Primitive {
    // Serves both as the expected history description and as the trace text that names the failing
    // row.
    const char* Label;
    std::function<void(Engine&)> Draw;
};

// The order matters: ShapesRecordOnlyThePixelsUnderTheirBounds takes the first five rows as the
// shapes with bounds. A new shape there needs that count changed, and other primitives belong
// after them.
std::vector<Primitive> Primitives() {
    return {
        {"Line", [](Engine& e) { e.Painting().DrawLine(10, 10, 50, 30, kRed, 3); }},
        {"Rectangle", [](Engine& e) { e.Painting().DrawRect(10, 10, 50, 30, kRed, false, 2); }},
        {"Filled Rectangle", [](Engine& e) { e.Painting().DrawRect(10, 10, 50, 30, kRed, true, 2); }},
        {"Ellipse", [](Engine& e) { e.Painting().DrawEllipse(50, 30, 20, 10, kRed, false, 2); }},
        {"Filled Ellipse", [](Engine& e) { e.Painting().DrawEllipse(50, 30, 20, 10, kRed, true, 2); }},
        {"Flood Fill", [](Engine& e) { e.Painting().FloodFill(5, 5, kRed, 0); }},
        {"Gradient",
         [](Engine& e) {
             // Runs from red to blue over the 100 pixels of the canvas width, so the whole layer
             // is painted.
             e.Painting().ApplyGradient({kRed, {0, 0, 255, 255}, 0, 0, 0, 100, 0, 1});
         }},
        {"Brush Stroke (Round)",
         [](Engine& e) {
             e.Painting().DrawStroke(std::vector<Point3>{{10, 10, 1}, {60, 40, 1}});
         }},
    };
}

// Runs the full round for each row: draw, one labelled entry, undo to an empty layer, and a tile
// mirror that agrees with the dense pixels afterwards.
TEST(EngineDrawTest, EachPrimitiveRecordsOneUndoableEntry) {
    for (const Primitive& p : Primitives()) {
        SCOPED_TRACE(p.Label);
        Fixture f;
        // Cleared first, so that the flag seen after the draw can come from the draw alone.
        f.Doc().Modified = false;
        p.Draw(f.E);
        EXPECT_TRUE(std::any_of(f.L().Pixels.begin(), f.L().Pixels.end(), [](uint8_t b) { return b != 0; }));
        EXPECT_TRUE(f.Doc().Modified);
        // An ASSERT, as the label and the undo below make sense only with exactly one entry.
        ASSERT_EQ(f.Entries(), 1);
        EXPECT_EQ(f.Label(0), p.Label);
        EXPECT_EQ(f.E.History().GetStrokeCache().Count(), 0u);
        f.E.History().Undo();
        EXPECT_EQ(f.L().Pixels, Bytes(100 * 60 * 4, 0));
        // The undo changed the dense pixels; the mirror is brought up to date before the two are
        // compared.
        f.E.Rendering().SyncTileLayers();
        EXPECT_TRUE(EngineRendering::TileMatchesDense(*f.E.Rendering().TileMirrorAt(0), f.L()));
    }
}

// A shape's history entry holds the pixels under its bounds, not the layer:
// undo and redo still give back the whole layer's states.
TEST(EngineDrawTest, ShapesRecordOnlyThePixelsUnderTheirBounds) {
    const auto primitives = Primitives();
    for (const Primitive& p : std::vector<Primitive>(primitives.begin(), primitives.begin() + 5)) {
        SCOPED_TRACE(p.Label);
        Fixture f;
        // Lies outside the bounds of all five shapes; the ellipses end at y = 40. An undo that
        // wrongly cleared or rebuilt the whole layer would lose this pixel.
        f.L().SetPixel(70, 50, {1, 2, 3, 4});
        const Bytes before = f.L().Pixels;
        p.Draw(f.E);
        const Bytes drawn = f.L().Pixels;
        ASSERT_EQ(f.Entries(), 1);
        // Room for two 60 x 40 pixel blocks and 1024 bytes more, 20224 in all. One copy of the
        // whole layer would already take 100 * 60 * 4 = 24000 bytes and fail.
        EXPECT_LT(f.Doc().History.EntrySizes()[0], 2 * 60 * 40 * 4 + 1024);
        f.E.History().Undo();
        EXPECT_EQ(f.L().Pixels, before);
        f.E.History().Redo();
        EXPECT_EQ(f.L().Pixels, drawn);
    }
    // Under a soft selection the shape is weighted inside its bounds.
    Fixture soft;
    // One selection byte per canvas pixel; 128 is about half weight. Red 255 at weight 128 gives
    // 255 * 128 / 255 = 128 in both colour and alpha, so the stored colour is scaled by its alpha.
    // The pixel at (5, 5) is just as selected but outside the rectangle, and stays empty.
    EngineTestAccess::SetSelection(soft.E, Bytes(100 * 60, 128));
    soft.E.Painting().DrawRect(10, 10, 50, 30, kRed, true, 2);
    EXPECT_EQ(soft.At(30, 20), (Rgba{128, 0, 0, 128}));
    EXPECT_EQ(soft.At(5, 5), (Rgba{0, 0, 0, 0}));
}

// A refused draw must leave no trace: no pixels, no history entry, no Modified flag and, on the
// locked layer, no step of the change counter.
TEST(EngineDrawTest, LockedAndVectorLayersAreLeftAlone) {
    for (const Primitive& p : Primitives()) {
        SCOPED_TRACE(p.Label);
        Fixture locked;
        locked.E.Masks().LockLayer(locked.L().Id, true);
        // Cleared after the lock, since locking is an edit of its own. It also accounts for the
        // one entry expected below.
        locked.Doc().Modified = false;
        const uint64_t revision = locked.Doc().ChangeCounter;
        p.Draw(locked.E);
        EXPECT_EQ(locked.L().Pixels, Bytes(100 * 60 * 4, 0));
        EXPECT_EQ(locked.Entries(), 1);
        EXPECT_FALSE(locked.Doc().Modified);
        EXPECT_EQ(locked.Doc().ChangeCounter, revision);

        Fixture vector;
        vector.E.LayerList().AddVectorLayer("Shapes");
        // Counted after the vector layer is added, which may record a step itself. The new layer
        // is index 1 and is the one the draw is aimed at.
        const int32_t entries = vector.Entries();
        vector.Doc().Modified = false;
        p.Draw(vector.E);
        EXPECT_EQ(vector.L(1).Pixels, Bytes(100 * 60 * 4, 0));
        EXPECT_EQ(vector.Entries(), entries);
        EXPECT_FALSE(vector.Doc().Modified);
    }
}

TEST(EngineDrawTest, ThicknessAndCornerOrderDoNotMatter) {
    Fixture zero, one;
    // Thickness 0 has to draw the same pixels as 1. The point (35, 25) is the middle of the line,
    // so the check below also rules out two equal but empty layers.
    zero.E.Painting().DrawLine(10, 10, 60, 40, kRed, 0);
    one.E.Painting().DrawLine(10, 10, 60, 40, kRed, 1);
    EXPECT_EQ(zero.L().Pixels, one.L().Pixels);
    EXPECT_NE(zero.At(35, 25)[3], 0);

    for (bool fill : {false, true}) {
        Fixture a, b;
        a.E.Painting().DrawRect(10, 10, 50, 30, kRed, fill, 3);
        // The same rectangle from its bottom-right corner to its top-left one. In both, (30, 10)
        // lies on the top edge and (30, 20) in the middle, which is painted only when filled.
        b.E.Painting().DrawRect(50, 30, 10, 10, kRed, fill, 3);
        EXPECT_EQ(a.L().Pixels, b.L().Pixels);
        EXPECT_EQ(a.At(30, 10)[3], 255);
        EXPECT_EQ(a.At(30, 20)[3], fill ? 255 : 0);
    }
}

TEST(EngineDrawTest, ShapesGrowTheLayerToTheirBounds) {
    // Filled: exactly to the shape; an outline reaches thickness / 2 + 1 more.
    Fixture filled;
    // The layer covers x = 0 to 39, so the rectangle starts inside it and runs 30 pixels past its
    // right edge.
    filled.Narrow(0, 40);
    filled.E.Painting().DrawRect(30, 10, 70, 20, kRed, true, 4);
    EXPECT_EQ(filled.L().Width, 70u);
    ASSERT_EQ(filled.Entries(), 1);
    EXPECT_EQ(filled.Label(0), "Filled Rectangle");
    filled.E.History().Undo();
    // The growth belongs to the same entry as the pixels, so one undo takes back both.
    EXPECT_EQ(filled.L().Width, 40u);

    Fixture outline;
    outline.Narrow(0, 40);
    outline.E.Painting().DrawRect(30, 10, 70, 20, kRed, false, 4);
    // 70 + 4 / 2 + 1 = 73.
    EXPECT_EQ(outline.L().Width, 73u);
    Fixture ellipse;
    ellipse.Narrow(0, 40);
    ellipse.E.Painting().DrawEllipse(60, 30, 10.5f, 5, kRed, true, 0);
    // The right end is at 60 + 10.5 = 70.5, which is rounded up to 71 so that the partly covered
    // column fits.
    EXPECT_EQ(ellipse.L().Width, 71u);
}

TEST(EngineDrawTest, FloodFillStaysInsideTheLayer) {
    Fixture f;
    // The layer covers x = 20 to 59, so the first fill at x = 10 starts on the canvas but outside
    // the layer. It must do nothing rather than grow the layer.
    f.Narrow(20, 40);
    f.Doc().Modified = false;
    f.E.Painting().FloodFill(10, 10, kRed, 0);
    EXPECT_FALSE(f.Doc().Modified);
    EXPECT_EQ(f.Entries(), 0);
    // Filling transparent with a colour that already matches records nothing.
    f.E.Painting().FloodFill(25, 10, {0, 0, 0, 0}, 0);
    EXPECT_EQ(f.Entries(), 0);
    f.E.Painting().FloodFill(25, 10, kRed, 0);
    // The fill reaches the layer's last pixel, while x = 19, one column left of it, stays empty.
    EXPECT_EQ(f.At(59, 59), kRed);
    EXPECT_EQ(f.At(19, 0)[3], 0);
    EXPECT_EQ(f.Entries(), 1);
}

TEST(EngineDrawTest, AGradientStartsAtPixelCentres) {
    Fixture f;
    // The gradient runs from x = 0 to x = 10. The first pixel's centre is at 0.5, so t = 0.5 / 10
    // = 0.05 and 0.05 * 255 = 12.75, stored as 13. Rows do not matter, and past the end, as at x =
    // 50, the last colour goes on.
    f.E.Painting().ApplyGradient({{0, 0, 0, 255}, {255, 255, 255, 255}, 0, 0, 0, 10, 0, 1});
    // t = 0.05 in the first column.
    EXPECT_EQ(f.At(0, 0), (Rgba{13, 13, 13, 255}));
    EXPECT_EQ(f.At(0, 59), (Rgba{13, 13, 13, 255}));
    EXPECT_EQ(f.At(50, 0), (Rgba{255, 255, 255, 255}));
}

TEST(EngineDrawTest, TheTransparencyLockAndTheSelectionLimitEveryPrimitive) {
    for (const Primitive& p : Primitives()) {
        SCOPED_TRACE(p.Label);
        Fixture f;
        // The left half gets alpha 100 and the right half stays empty. Under the transparency lock
        // a draw may change colours, but alpha has to stay 100 on the left and 0 on the right.
        for (int32_t x = 0; x < 50; ++x)
            for (int32_t y = 0; y < 60; ++y) f.L().SetPixel(x, y, {0, 0, 255, 100});
        const Bytes before = f.L().Pixels;
        ASSERT_TRUE(f.E.Masks().SetLayerLockFlags(f.L().Id, LayerLockFlags::Transparency));
        p.Draw(f.E);
        for (int32_t x = 50; x < 100; ++x)
            for (int32_t y = 0; y < 60; ++y) ASSERT_EQ(f.At(x, y), (Rgba{0, 0, 0, 0})) << x << "," << y;
        for (int32_t x = 0; x < 50; ++x) ASSERT_EQ(f.At(x, 20)[3], 100) << x;

        // A selection of the top half only.
        Fixture s;
        Bytes selection(100 * 60, 0);
        // The mask is stored row by row, so its first 100 * 30 bytes are rows 0 to 29.
        std::fill(selection.begin(), selection.begin() + 100 * 30, uint8_t{255});
        EngineTestAccess::SetSelection(s.E, selection);
        p.Draw(s.E);
        for (int32_t x = 0; x < 100; ++x)
            for (int32_t y = 30; y < 60; ++y) ASSERT_EQ(s.At(x, y)[3], 0) << x << "," << y;
    }
}

TEST(EngineDrawTest, WholeStrokes) {
    // Mirrored, even into a single branch.
    Fixture f;
    f.E.Painting().SetMirrorEnabled(true);
    f.E.Painting().SetMirrorAxis(MirrorAxis::Radial);
    // One radial branch gives no second copy, yet the stroke still takes the mirror path and its
    // label.
    f.E.Painting().SetMirrorCount(1);
    f.E.Painting().DrawStroke(std::vector<Point3>{{10, 10, 1}, {30, 10, 1}});
    ASSERT_EQ(f.Entries(), 1);
    EXPECT_EQ(f.Label(0), "Mirror Stroke (Round)");
    f.E.Painting().SetMirrorAxis(MirrorAxis::Vertical);
    f.E.Painting().SetMirrorCenter(50, 30);
    f.E.Painting().DrawStroke(std::vector<Point3>{{10, 40, 1}, {30, 40, 1}});
    // The stroke passes x = 20; mirrored at x = 50 that is 2 * 50 - 20 = 80.
    EXPECT_EQ(f.At(20, 40)[3], 255);
    EXPECT_EQ(f.At(80, 40)[3], 255);

    // Under the scratch a stroke crossing itself stops at its opacity.
    Fixture g;
    g.SetTip([](BrushTip& tip) {
        tip.Opacity = 0.5f;
        tip.Hardness = 1;
    });
    // The first and last segments cross at (45, 30). Laid over each other, two coats at half
    // opacity would reach about 191; held to the stroke's opacity, no alpha exceeds 0.5 * 255,
    // rounded to 128.
    g.E.Painting().DrawStroke(std::vector<Point3>{{10, 10, 1}, {80, 50, 1}, {80, 10, 1}, {10, 50, 1}});
    uint8_t most = 0;
    // Starts at 3 and steps by 4 to read the alpha bytes alone.
    for (size_t i = 3; i < g.L().Pixels.size(); i += 4) most = std::max(most, g.L().Pixels[i]);
    EXPECT_EQ(most, 128);
    EXPECT_FALSE(g.E.Painting().GetLiveStrokeSession().ScratchActive);

    // Points off the canvas grow the layer up to the edge and mark no part
    // of the canvas.
    Fixture h;
    // The layer ends at x = 50, the canvas at 100 and the points lie at x = 150, so growth has to
    // stop at the canvas edge.
    h.Narrow(0, 50);
    h.Doc().ClearDirty();
    h.E.Painting().DrawStroke(std::vector<Point3>{{150, 10, 1}, {150, 20, 1}});
    EXPECT_EQ(h.L().Width, 100u);
    EXPECT_FALSE(h.Doc().DirtyRect.has_value());
    EXPECT_EQ(h.Label(0), "Brush Stroke (Round)");
    // Stroke points in the canvas mark their segments, not only the points.
    h.Doc().ClearDirty();
    h.E.Painting().DrawStroke(std::vector<Point3>{{0, 30, 1}, {99, 30, 1}});
    ASSERT_TRUE(h.Doc().DirtyRect.has_value());
    EXPECT_EQ(h.Doc().DirtyRect->X0, 0);
    // X1 is one past the last column. The two points lie at opposite edges, and the marked span
    // covers all the columns between them.
    EXPECT_EQ(h.Doc().DirtyRect->X1, 100);
}

TEST(EngineDrawTest, SpecialisedWholeStrokesKeepTheirMaps) {
    Fixture f;
    f.SetTip([](BrushTip& tip) {
        tip.Style = BrushStyle::WetPaint;
        tip.WetnessDeposit = 0.6f;
        tip.PaintThickness = 0.5f;
        tip.ImpastoDepth = 3;
    });
    f.E.BrushColor = {0, 120, 0, 255};
    f.E.Painting().DrawStroke(std::vector<Point3>{{10, 30, 1}, {80, 30, 1}});
    ASSERT_TRUE(f.L().WetnessMap.has_value());
    ASSERT_TRUE(f.L().Heightmap.has_value());
    // Row 30, column 40 of a map with one value per pixel, in the middle of the stroke.
    EXPECT_GT((*f.L().WetnessMap)[30 * 100 + 40], 0);
    EXPECT_EQ(f.L().ImpastoDepth, 3);
    ASSERT_EQ(f.Entries(), 1);
    EXPECT_EQ(f.Label(0), "Brush Stroke (WetPaint)");
    f.E.History().Undo();
    // The maps did not exist before the stroke, so the undo has to remove them, not just zero
    // them.
    EXPECT_FALSE(f.L().WetnessMap.has_value());
    EXPECT_FALSE(f.L().Heightmap.has_value());
    EXPECT_EQ(f.L().ImpastoDepth, 0);
}

// Draws each shape as one pixel at its box's top-left corner.
struct CornerRasterizer : IVectorRasterizer {
    void RasterizeShape(Layer& layer, const VectorShape& shape, DrawOps::SelectionMask) const override {
        const VectorShapeBase& base = ShapeBase(shape);
        // The smaller coordinate is taken because mirroring can swap the corners: X1 = 10 and X2 =
        // 20 mirrored at x = 50 become 90 and 80, and the left edge is 80.
        layer.SetPixel(static_cast<int32_t>(std::min(base.X1, base.X2)),
                       static_cast<int32_t>(std::min(base.Y1, base.Y2)), {1, 1, 1, 255});
    }
    void RasterizeVectorLayer(Layer&) const override {}
};

// A 10 x 10 rectangle named "Box" at (10, 10).
RectShape Box() {
    RectShape rect;
    rect.Name = "Box";
    rect.X1 = 10;
    rect.Y1 = 10;
    rect.X2 = 20;
    rect.Y2 = 20;
    return rect;
}

TEST(EngineDrawTest, SymmetricShapes) {
    Fixture f;
    f.E.SetVectorRasterizer(std::make_shared<CornerRasterizer>());
    f.E.Painting().SetMirrorEnabled(true);
    f.E.Painting().SetMirrorCenter(50, 30);
    const RectShape rect = Box();
    f.E.Painting().DrawSymmetricVectorShape(rect);
    EXPECT_EQ(f.At(10, 10)[3], 255);
    EXPECT_EQ(f.At(80, 10)[3], 255);
    ASSERT_EQ(f.Entries(), 1);
    EXPECT_EQ(f.Label(0), "Mirror Shape (Box)");

    // A locked layer gets a new one to draw on.
    f.E.Masks().LockLayer(f.L().Id, true);
    const int32_t entries = f.Entries();
    f.E.Painting().DrawSymmetricVectorShape(rect);
    ASSERT_EQ(f.Doc().Layers.size(), 2u);
    EXPECT_EQ(f.L(1).Name, "Symmetric Box");
    EXPECT_EQ(f.L(1).GetPixel(80, 10)[3], 255);
    f.E.Rendering().SyncTileLayers();
    EXPECT_TRUE(EngineRendering::TileMatchesDense(*f.E.Rendering().TileMirrorAt(1), f.L(1)));
    // The new layer and its pixels are one step: one undo takes both back.
    ASSERT_EQ(f.Entries(), entries + 1);
    EXPECT_EQ(f.Label(entries), "Mirror Shape (Box)");
    f.E.History().Undo();
    EXPECT_EQ(f.Doc().Layers.size(), 1u);
    f.E.History().Redo();
    ASSERT_EQ(f.Doc().Layers.size(), 2u);
    EXPECT_EQ(f.L(1).GetPixel(80, 10)[3], 255);
}

// The locked layer would call for a new one, as in SymmetricShapes, but with nothing painted the
// layer list, the history and the active layer have to be as before.
TEST(EngineDrawTest, ASymmetricShapeThatPaintsNothingLeavesNoNewLayerOrStep) {
    Fixture f;
    f.E.SetVectorRasterizer(std::make_shared<CornerRasterizer>());
    f.E.Masks().LockLayer(f.L().Id, true);
    // The selection lies away from the shape, so no pixel of it is painted.
    f.E.Selection().CreateSelectionRect(60, 40, 90, 55, SelectionMode::Replace);
    const uint64_t active = f.E.LayerList().ActiveLayerId();
    const int32_t entries = f.Entries();
    const RectShape rect = Box();
    f.E.Painting().DrawSymmetricVectorShape(rect);
    EXPECT_EQ(f.Doc().Layers.size(), 1u);
    EXPECT_EQ(f.Entries(), entries);
    // A new layer taken back by an ordinary undo would leave a step to redo; none may show here.
    EXPECT_FALSE(f.Doc().History.CanRedo());
    EXPECT_EQ(f.E.LayerList().ActiveLayerId(), active);
}

}  // namespace
}  // namespace zamo
