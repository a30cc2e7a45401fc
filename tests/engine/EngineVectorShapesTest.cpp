/*
 * Draws, edits, traces, saves and hit-tests vector shapes and checks pixels, shape lists and
 * history together. Shapes reach pixels in two ways here: painted straight into a raster layer,
 * where history has to restore bytes, or kept as a list in a vector layer, whose pixels are drawn
 * from that list. Tests of the second kind share a fixture that looks its layer up by id on each
 * access. Where an edit redraws only a region, the result is compared with the same layer redrawn
 * whole from its shapes.
 */
#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "core/Errors.h"
#include "engine/Engine.h"
#include "engine/EngineFileTestSupport.h"
#include "engine/EngineTestAccess.h"
#include "engine/VectorShapeRasterizer.h"
#include "vector/LabelTestSupport.h"

namespace zamo {
namespace {

// Makes a shape of type S spanning two corners, or running between two end points for lines,
// arrows and connectors. The opaque blue outline and the red fill of alpha 200 let a single pixel
// tell which part was hit.
template <typename S>
S Boxed(float x1, float y1, float x2, float y2) {
    S s;
    s.X1 = x1, s.Y1 = y1, s.X2 = x2, s.Y2 = y2;
    s.Stroke = 3;
    s.Color = {0, 0, 255, 255};
    s.FillColor = {255, 0, 0, 200};
    return s;
}

// With the mirror centre at x = 50, the box at x 10 to 30 gets a copy at 70 to 90, so the pixel at
// 20 reappears at 2 * 50 - 20 = 80. The outline shows on the left edge at x = 10, and x = 50 lies
// between the copies and stays blank.
TEST(EngineVectorShapesTest, EveryEngineDrawsShapes) {
    Engine engine("Untitled", 100, 60, true);
    engine.Painting().SetMirrorEnabled(true);
    engine.Painting().SetMirrorCenter(50, 30);
    RectShape rect = Boxed<RectShape>(10, 10, 30, 30);
    rect.Name = "Box";
    engine.Painting().DrawSymmetricVectorShape(rect);
    const Layer& layer = *EngineTestAccess::Doc(engine).Layers[0];
    EXPECT_EQ(layer.GetPixel(20, 20), (Rgba{255, 0, 0, 200}));
    EXPECT_EQ(layer.GetPixel(80, 20), (Rgba{255, 0, 0, 200}));
    EXPECT_EQ(layer.GetPixel(10, 20), (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(layer.GetPixel(50, 20)[3], 0);
}

// Deterministic, non-uniform pixels, so that a wrong byte anywhere shows.
void FillNoise(Layer& layer, uint32_t seed) {
    for (size_t i = 0; i < layer.Pixels.size(); ++i)
        layer.Pixels[i] = static_cast<uint8_t>((i * 2654435761u + seed) >> 13);
    // The bytes were written straight into the buffer, so the layer has to be told of the change.
    layer.MarkContentChanged();
}

// A painted shape is recorded by the region it can paint, yet undo and redo
// give back every byte of the layer, for the kinds whose ink reaches past
// their box (soft edges, thick outlines, arrow heads, mirror copies).
TEST(EngineVectorShapesTest, PaintedShapesUndoToExactBytesAndKeepTheirRegionOnly) {
    struct Case {
        const char* Name;
        std::function<VectorShape()> Make;
        bool Mirror;
    };
    const std::vector<Case> cases{
        {"filled rectangle", [] { return VectorShape(Boxed<RectShape>(40, 30, 50, 40)); }, false},
        {"soft circle",
         [] {
             // A wide outline with no hardness puts ink beyond the box of 100 to 160 by 80 to 120;
             // a region cut at the box would lose that rim on undo.
             auto circle = Boxed<CircleShape>(100, 80, 160, 120);
             circle.Hardness = 0;
             circle.Stroke = 14;
             return VectorShape(circle);
         },
         false},
        {"thick arrow",
         [] {
             auto arrow = Boxed<ArrowShape>(20, 150, 180, 170);
             arrow.Thick = true;
             arrow.Stroke = 9;
             return VectorShape(arrow);
         },
         false},
        {"rotated star, mirrored",
         [] {
             // Mirrored at x = 200, the star around x 30 to 90 gets a copy around 310 to 370, so
             // the recorded region has to take in both.
             auto star = Boxed<StarShape>(30, 200, 90, 260);
             star.Angle = 0.7f;
             star.InnerRadius = 0.4f;
             return VectorShape(star);
         },
         true},
    };
    for (const Case& c : cases) {
        // A new engine for each case starts with an empty history, which the count of one entry
        // below relies on.
        Engine engine("Untitled", 400, 300, true);
        if (c.Mirror) {
            engine.Painting().SetMirrorEnabled(true);
            engine.Painting().SetMirrorCenter(200, 150);
        }
        Document& document = EngineTestAccess::Doc(engine);
        // The reference is held across undo and redo, so the comparisons read the layer that was
        // painted and not a replacement put in the list.
        Layer& layer = *document.Layers[0];
        FillNoise(layer, 7);
        const Bytes original = layer.Pixels;
        engine.Painting().DrawSymmetricVectorShape(c.Make());
        const Bytes painted = layer.Pixels;
        // Without a visible change the undo comparison would pass on a shape that was never drawn.
        ASSERT_NE(painted, original) << c.Name;
        ASSERT_EQ(document.History.EntryCount(), 1) << c.Name;
        // The layer has 400 * 300 * 4 = 480000 bytes; an entry holding a plain copy of it would
        // not stay below that.
        EXPECT_LT(document.History.HeldBytes(), static_cast<int64_t>(original.size())) << c.Name;
        engine.History().Undo();
        EXPECT_EQ(layer.Pixels, original) << c.Name;
        engine.History().Redo();
        EXPECT_EQ(layer.Pixels, painted) << c.Name;
    }
}

// Each way of adding a layer of shapes, over a raster layer: undone and
// redone, the layer comes back drawn, as the composite shows it.
TEST(EngineVectorShapesTest, ANewShapeLayerComesBackDrawnOnRedo) {
    struct Case {
        const char* Name;
        std::function<void(Engine&)> Add;
    };
    const Case cases[] = {
        {"a shape drawn on a raster layer",
         [](Engine& e) { e.Vectors().AddVectorShape(Boxed<RectShape>(10, 10, 40, 30)); }},
        {"pasted shapes",
         [](Engine& e) {
             e.Vectors().PasteVectorLayer("Pasted",
                                          {Boxed<RectShape>(10, 10, 40, 30), Boxed<CircleShape>(5, 5, 20, 20)});
         }},
        {"a traced layer",
         [](Engine& e) {
             // The square's value of 10 lies under the threshold of 128, so there is something
             // dark to trace.
             Layer& background = *EngineTestAccess::Doc(e).Layers[0];
             for (int32_t y = 10; y < 20; ++y)
                 for (int32_t x = 20; x < 30; ++x) background.SetPixel(x, y, {10, 10, 10, 255});
             ASSERT_TRUE(e.Vectors().VectorizeActiveLayer(128, 1.0f));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Engine engine("Untitled", 60, 40, true);
        Document& doc = EngineTestAccess::Doc(engine);
        c.Add(engine);
        ASSERT_EQ(doc.Layers.size(), 2u);
        // Copied and not referenced, because Undo takes the layer out of the document. One Undo
        // must remove layer and shapes together, so adding them has to be a single step.
        const Bytes drawn = doc.Layers.back()->Pixels;
        const Bytes composite = engine.Rendering().GetCompositePixels();
        // A blank layer would match itself after Redo and prove nothing.
        ASSERT_TRUE(std::any_of(drawn.begin(), drawn.end(), [](uint8_t b) { return b != 0; }));
        engine.History().Undo();
        ASSERT_EQ(doc.Layers.size(), 1u);
        engine.History().Redo();
        ASSERT_EQ(doc.Layers.size(), 2u);
        EXPECT_EQ(doc.Layers.back()->Pixels, drawn);
        EXPECT_EQ(engine.Rendering().GetCompositePixels(), composite);
    }
}

// Region entries find their layer by id: after a reorder the history does
// not know of and a deletion, undone and redone, leave every layer byte-exact, and the saved
// file holds whole layers.
TEST(EngineVectorShapesTest, RegionEntriesSurviveReorderAndDeletion) {
    ScratchFolder folder;
    Engine engine("Untitled", 300, 200, true);
    Document& document = EngineTestAccess::Doc(engine);
    const uint64_t bottom = document.Layers[0]->Id;
    FillNoise(*document.Layers[0], 1);
    const uint64_t top = engine.LayerList().AddLayer("Top");
    FillNoise(*document.GetLayerByIdMut(top), 2);
    // The noise went into Pixels directly, so the tile layers are taken anew from the document
    // before the engine draws on it.
    engine.Rendering().ResetTileLayersFromDocument();
    // A layer that is gone gives an empty buffer, so a comparison fails in the ordinary way
    // instead of reading through null.
    auto pixelsOf = [&](uint64_t id) {
        const Layer* layer = document.GetLayerByIdMut(id);
        return layer ? Bytes(layer->Pixels.begin(), layer->Pixels.end()) : Bytes();
    };
    const Bytes bottomOriginal = pixelsOf(bottom), topOriginal = pixelsOf(top);

    engine.LayerList().SetActiveLayer(top);
    engine.Painting().DrawSymmetricVectorShape(Boxed<RectShape>(20, 20, 60, 50));
    engine.LayerList().SetActiveLayer(bottom);
    engine.Painting().DrawSymmetricVectorShape(Boxed<CircleShape>(150, 100, 200, 160));
    const Bytes bottomPainted = pixelsOf(bottom), topPainted = pixelsOf(top);
    ASSERT_NE(bottomPainted, bottomOriginal);
    ASSERT_NE(topPainted, topOriginal);
    // Top goes from index 1 to 0 and pushes bottom up to 1. An entry that remembered positions
    // would now write each shape's old pixels into the other layer.
    ASSERT_TRUE(engine.LayerList().MoveLayer(top, 0));
    engine.LayerList().DeleteLayer(bottom);
    ASSERT_EQ(document.Layers.size(), 1u);

    // Adding the layer, the two shapes and the deletion (the move is not a
    // history step).
    ASSERT_EQ(document.History.EntryCount(), 4);
    // Takes back the deletion, then the circle, then the rectangle. The deleted layer has to
    // return first, or the circle's entry would have no layer to write to.
    for (int i = 0; i < 3; ++i) engine.History().Undo();
    EXPECT_EQ(pixelsOf(bottom), bottomOriginal);
    EXPECT_EQ(pixelsOf(top), topOriginal);
    // Stops short of redoing the deletion, so both layers are there to be saved.
    for (int i = 0; i < 2; ++i) engine.History().Redo();
    EXPECT_EQ(pixelsOf(bottom), bottomPainted);
    EXPECT_EQ(pixelsOf(top), topPainted);

    engine.Files().SaveNative(folder / "regions.zamo");
    // The size differs from the saved document's, so it has to come from the loaded file.
    Engine reopened("Other", 10, 10, true);
    reopened.Files().LoadNative(folder / "regions.zamo");
    const Document& saved = EngineTestAccess::Doc(reopened);
    ASSERT_EQ(saved.Layers.size(), 2u);
    // Matched by name, since the order was changed by the move.
    for (const auto& layer : saved.Layers)
        EXPECT_EQ(Bytes(layer->Pixels.begin(), layer->Pixels.end()), layer->Name == "Top" ? topPainted : bottomPainted)
            << layer->Name;
}

TEST(EngineVectorShapesTest, VectorLayerReopensWithTheSameShapesAndPixels) {
    ScratchFolder folder;
    Engine engine("Untitled", 120, 90, true);
    const uint64_t id = engine.LayerList().AddVectorLayer("Shapes");
    Document& document = EngineTestAccess::Doc(engine);
    Layer& layer = *document.Layers.back();
    ASSERT_EQ(layer.Id, id);
    StarShape star = Boxed<StarShape>(60, 10, 110, 60);
    star.Angle = 0.3f;
    star.InnerRadius = 0.45f;
    FreePathShape path;
    path.Pts = {{5, 80}, {40, 50}, {70, 85}};
    path.Stroke = 2;
    path.Color = {10, 200, 10, 255};
    // The list is set behind the engine's back, so nothing is drawn until the layer is rasterized
    // below.
    std::get<VectorData>(layer.Data).Shapes = {Boxed<CircleShape>(5, 5, 55, 45), star,
                                               Boxed<ArrowShape>(10, 70, 100, 70), path};
    VectorShapeRasterizer::Shared()->RasterizeVectorLayer(layer);
    size_t painted = 0;
    // Starts at 3 and steps by 4 to look at alpha only. The circle's box with its outline holds at
    // most 53 * 43 = 2279 pixels, so passing 3000 takes more than the circle.
    for (size_t i = 3; i < layer.Pixels.size(); i += 4) painted += layer.Pixels[i] != 0;
    EXPECT_GT(painted, 3000u);

    engine.Files().SaveNative(folder / "shapes.zamo");
    Engine reopened("Untitled", 1, 1, true);
    reopened.Files().LoadNative(folder / "shapes.zamo");
    const Layer& back = *reopened.GetDocument().Layers.back();
    ASSERT_TRUE(std::holds_alternative<VectorData>(back.Data));
    EXPECT_EQ(std::get<VectorData>(back.Data), std::get<VectorData>(layer.Data));
    EXPECT_EQ(back.Pixels, layer.Pixels);
}

}  // namespace
}  // namespace zamo

namespace zamo {
namespace {

// An engine with one vector layer above the background. E is declared before Id because the layer
// is added by Id's initializer, which needs the engine built.
struct VectorFixture {
    explicit VectorFixture(int32_t width = 120, int32_t height = 90) : E("Untitled", width, height, true) {}
    Engine E;
    uint64_t Id = E.LayerList().AddVectorLayer("Shapes");

    Document& Doc() { return EngineTestAccess::Doc(E); }
    Layer& L() { return *Doc().GetLayerByIdMut(Id); }
    // The layer must still be a vector layer: std::get throws once it has been rasterized. Tests
    // fetch the list again after an edit or undo, as a reference into it may not outlive the
    // change.
    std::vector<VectorShape>& Shapes() { return std::get<VectorData>(L().Data).Shapes; }
    int32_t Entries() { return Doc().History.EntryCount(); }
    std::string Label(int32_t entry) { return Doc().History.EntryDescription(entry).value_or(""); }
    // Entries are numbered from 0, so the latest is at the count less one.
    std::string LastLabel() { return Label(Entries() - 1); }
    Rgba At(int32_t x, int32_t y) { return L().GetPixel(x, y); }
};

TEST(EngineVectorEditsTest, EditsRecordOnlyRealChanges) {
    VectorFixture f;
    RectShape rect = Boxed<RectShape>(10, 10, 40, 40);
    rect.Name = "Box";
    f.E.Vectors().AddVectorShape(rect);
    ASSERT_EQ(f.Shapes().size(), 1u);
    EXPECT_FALSE(ShapeBase(f.Shapes()[0]).ShapeId.IsEmpty());
    EXPECT_EQ(f.LastLabel(), "Add Vector Shape (Box)");
    EXPECT_EQ(f.At(25, 25), (Rgba{255, 0, 0, 200}));
    const int32_t entries = f.Entries();

    // These repeat what the shape already has: stroke 3, opaque blue and position 0.
    f.E.Vectors().SetVectorShapeStroke(f.Id, 0, 3);
    f.E.Vectors().SetVectorShapeColor(f.Id, 0, {0, 0, 255, 255});
    f.E.Vectors().ReorderVectorShape(f.Id, 0, 0);
    EXPECT_EQ(f.Entries(), entries);

    // A negative width is stored as 0, which still differs from 3 and so is recorded.
    f.E.Vectors().SetVectorShapeStroke(f.Id, 0, -5);
    EXPECT_EQ(ShapeBase(f.Shapes()[0]).Stroke, 0);
    EXPECT_EQ(f.LastLabel(), "Set Stroke Width");
    f.E.Vectors().SetVectorShapeFillColor(f.Id, 0, {0, 255, 0, 255});
    EXPECT_EQ(f.At(25, 25), (Rgba{0, 255, 0, 255}));
    // Undo puts the old list back and the pixels follow it.
    f.E.History().Undo();
    EXPECT_EQ(f.At(25, 25), (Rgba{255, 0, 0, 200}));
    f.E.History().Redo();
    EXPECT_EQ(f.At(25, 25), (Rgba{0, 255, 0, 255}));

    // A bad index in a setter that fails leaves list and history alone.
    const std::vector<VectorShape> before = f.Shapes();
    // The setter throws on index 5, while the delete below ignores the same index without an
    // error. Neither may add an entry.
    const int32_t count = f.Entries();
    EXPECT_THROW(f.E.Vectors().SetVectorShapeColor(f.Id, 5, {1, 2, 3, 4}), ArgumentOutOfRangeError);
    EXPECT_EQ(f.Shapes(), before);
    EXPECT_EQ(f.Entries(), count);
    f.E.Vectors().DeleteVectorShape(f.Id, 5);
    EXPECT_EQ(f.Entries(), count);

    // Lines, nodes and connectors have no fill to set.
    f.E.Vectors().AddVectorShape(Boxed<LineShape>(0, 0, 50, 50));
    const int32_t withLine = f.Entries();
    f.E.Vectors().SetVectorShapeFill(f.Id, 1, false);
    EXPECT_EQ(f.Entries(), withLine);

    f.E.Vectors().DeleteVectorShape(f.Id, 0);
    // The label names the kind of shape, although this one is called Box.
    EXPECT_EQ(f.LastLabel(), "Delete Vector Shape (RectShape)");
    EXPECT_EQ(f.At(20, 20)[3], 255);  // the line still crosses here
    // This point lay inside the deleted rectangle and is about 10 pixels from the diagonal, far
    // more than half its stroke of 3.
    EXPECT_EQ(f.At(15, 30)[3], 0);
}

TEST(EngineVectorEditsTest, CountsReorderAndAngles) {
    VectorFixture f;
    PolygonShape polygon = Boxed<PolygonShape>(0, 0, 20, 20);
    StarShape star = Boxed<StarShape>(30, 0, 50, 20);
    FreePathShape path;
    path.Pts = {{1, 1}, {5, 9}};
    f.E.Vectors().AddVectorShape(polygon);
    f.E.Vectors().AddVectorShape(star);
    f.E.Vectors().AddVectorShape(path);
    // The count is held to 3 through 100. A count of 2 is raised to 3, but -1 ends at 100 and not
    // at 3, as it does when read as a huge unsigned number and then capped.
    const struct {
        int32_t sides;
        uint32_t expected;
    } cases[] = {{2, 3}, {500, 100}, {-1, 100}, {7, 7}};
    for (const auto& c : cases) {
        f.E.Vectors().SetVectorPolygonSides(f.Id, 0, c.sides);
        EXPECT_EQ(std::get<PolygonShape>(f.Shapes()[0]).Sides, c.expected) << c.sides;
    }
    const int32_t entries = f.Entries();
    // A setter meant for polygons leaves another kind of shape alone and records nothing.
    f.E.Vectors().SetVectorPolygonSides(f.Id, 1, 9);  // a star
    EXPECT_EQ(f.Entries(), entries);
    f.E.Vectors().SetVectorStarPoints(f.Id, 1, 2);
    EXPECT_EQ(std::get<StarShape>(f.Shapes()[1]).Points, 3u);

    EXPECT_FALSE(f.E.Vectors().SetVectorShapeAngle(f.Id, 2, 1));
    EXPECT_TRUE(f.E.Vectors().SetVectorShapeAngle(f.Id, 0, 1));
    EXPECT_EQ(ShapeBase(f.Shapes()[0]).Angle, 1);
    // A free path takes the new box but not the angle of 2, in line with the refusal by the angle
    // setter above.
    f.E.Vectors().TransformVectorShape(f.Id, 2, false, 0, 0, 10, 10, 2);
    EXPECT_EQ(ShapeBase(f.Shapes()[2]).Angle, 0);

    const Guid a = ShapeBase(f.Shapes()[0]).ShapeId, b = ShapeBase(f.Shapes()[1]).ShapeId,
               c = ShapeBase(f.Shapes()[2]).ShapeId;
    // The target is the shape's place in the finished list: a, b, c becomes b, c, a. Reading 2 as
    // the place to insert before removal would give b, a, c.
    f.E.Vectors().ReorderVectorShape(f.Id, 0, 2);
    EXPECT_EQ(ShapeBase(f.Shapes()[0]).ShapeId, b);
    EXPECT_EQ(ShapeBase(f.Shapes()[1]).ShapeId, c);
    EXPECT_EQ(ShapeBase(f.Shapes()[2]).ShapeId, a);
    EXPECT_EQ(f.LastLabel(), "Reorder Vector Shape");
}

TEST(EngineVectorEditsTest, AddingToALockedLayerMakesANewOne) {
    VectorFixture f;
    f.L().Locked = true;
    const size_t layers = f.Doc().Layers.size();
    f.E.Vectors().AddVectorShape(Boxed<CircleShape>(10, 10, 50, 50));
    ASSERT_EQ(f.Doc().Layers.size(), layers + 1);
    const Layer& added = *f.Doc().Layers.back();
    // The number is the layer count before adding: background and the locked layer make 2, so the
    // name is Shape 2.
    EXPECT_EQ(added.Name, "Shape " + std::to_string(layers));
    EXPECT_EQ(added.GetPixel(30, 30), (Rgba{255, 0, 0, 200}));
    EXPECT_TRUE(f.Shapes().empty());
}

TEST(EngineVectorEditsTest, PreviewsChangeTheListAndCommitsRecordTheRest) {
    VectorFixture f;
    f.E.Vectors().AddVectorShape(Boxed<RectShape>(10, 10, 40, 40));
    const int32_t entries = f.Entries();
    // Cleared by hand, since adding the shape marks the document changed and would hide whether
    // the preview does.
    f.Doc().Modified = false;
    EngineVectors::VectorShapeEditValues values{3, {0, 0, 255, 255}, true, {0, 0, 0, 255}, 1, 0, 10, 10, 60, 40, 6, 5,
                                                {}};
    EXPECT_TRUE(f.E.Vectors().PreviewVectorShapeEdit(f.Id, 0, values));
    // The old box ended at x = 40 and the previewed one ends at 60, so black at x = 50 shows that
    // both bounds and fill were drawn.
    EXPECT_EQ(f.At(50, 25), (Rgba{0, 0, 0, 255}));
    EXPECT_FALSE(f.Doc().Modified);
    EXPECT_EQ(f.Entries(), entries);
    EXPECT_FALSE(f.E.Vectors().CommitVectorShapeEdit(f.Id, 0, values));  // already shown
    // The commit compares with the list as the preview left it; only a value that still differs
    // gives it something to record.
    values.Stroke = 5;
    EXPECT_TRUE(f.E.Vectors().CommitVectorShapeEdit(f.Id, 0, values));
    EXPECT_EQ(f.LastLabel(), "Update Vector Shape");
    EXPECT_FALSE(f.E.Vectors().PreviewVectorShapeEdit(f.Id, 3, values));
}

TEST(EngineVectorEditsTest, DeferredRedrawsDropStaleResults) {
    VectorFixture f;
    f.E.Vectors().AddVectorShape(Boxed<RectShape>(10, 10, 40, 40));
    // The true asks for the list to change while the pixels wait. What comes back is the area to
    // redraw, which the snapshot below needs.
    const auto dirty = f.E.Vectors().TransformVectorShape(f.Id, 0, true, 60, 20, 100, 60, 0);
    ASSERT_TRUE(dirty);
    EXPECT_EQ(f.At(80, 40)[3], 0);  // not drawn yet
    // The thread works on a clone, so it never reads the document's layer while that could change.
    std::shared_ptr<Layer> copy = f.E.Vectors().CloneVectorLayerForRaster(f.Id);
    EngineVectors::VectorRasterSnapshot result;
    // Joined at once, so result is fully written before it is read.
    std::thread([&] { result = EngineVectors::RasterizeVectorLayerSnapshot(*copy, dirty); }).join();
    ASSERT_TRUE(result.Found);
    // Copied before result is moved away, to be offered again once the layer has changed.
    EngineVectors::VectorRasterSnapshot stale = result;
    f.E.Vectors().ApplyVectorRasterUpdate(f.Id, std::move(result));
    EXPECT_EQ(f.At(80, 40), (Rgba{255, 0, 0, 200}));
    // The update must also clear the place the shape left, not only draw the new one.
    EXPECT_EQ(f.At(25, 25)[3], 0);

    // After another edit the earlier result no longer belongs to the layer.
    f.E.Vectors().SetVectorShapeFillColor(f.Id, 0, {0, 255, 0, 255});
    // Applying this would bring back the red fill of alpha 200 over the green.
    f.E.Vectors().ApplyVectorRasterUpdate(f.Id, std::move(stale));
    EXPECT_EQ(f.At(80, 40), (Rgba{0, 255, 0, 255}));
}

TEST(EngineVectorEditsTest, RasterizingALayerIsOneUndoableStep) {
    VectorFixture f;
    f.E.Vectors().AddVectorShape(Boxed<RectShape>(10, 10, 40, 40));
    const std::vector<uint8_t> pixels = f.L().Pixels;
    f.E.Vectors().RasterizeLayer(f.Id);
    EXPECT_EQ(f.L().Type, LayerType::Raster);
    EXPECT_TRUE(std::holds_alternative<RasterData>(f.L().Data));
    // The pixels stay as they were; only the layer's type and data change, and one Undo must bring
    // the shape list back.
    EXPECT_EQ(f.L().Pixels, pixels);
    EXPECT_EQ(f.LastLabel(), "Rasterize Layer");
    f.E.History().Undo();
    EXPECT_EQ(f.L().Type, LayerType::Vector);
    ASSERT_EQ(f.Shapes().size(), 1u);
    EXPECT_EQ(f.L().Pixels, pixels);

    // A reorder between the step and its undo leaves the undo on this layer.
    f.E.Vectors().RasterizeLayer(f.Id);
    const uint64_t below = f.Doc().Layers[0]->Id;
    const std::vector<uint8_t> belowPixels = f.Doc().Layers[0]->Pixels;
    // The background moves from index 0 to the top, so the rasterized layer now sits where the
    // background was. An undo going by position would turn the background into a vector layer.
    ASSERT_TRUE(f.E.LayerList().MoveLayer(below, static_cast<int32_t>(f.Doc().Layers.size()) - 1));
    f.E.History().Undo();
    EXPECT_EQ(f.L().Type, LayerType::Vector);
    EXPECT_EQ(f.Shapes().size(), 1u);
    EXPECT_EQ(f.Doc().GetLayerById(below)->Type, LayerType::Raster);
    EXPECT_EQ(f.Doc().GetLayerById(below)->Pixels, belowPixels);
}

// The pixels of the layer redrawn whole from its shapes.
std::vector<uint8_t> FullRedraw(const Layer& layer) {
    // Works on a clone, so the layer under test keeps its pixels. The clone is wiped first;
    // otherwise ink left behind by a region redraw would be carried into the reference and go
    // unnoticed.
    auto full = Layer::CloneLayer(layer);
    std::fill(full->Pixels.begin(), full->Pixels.end(), uint8_t{0});
    VectorShapeRasterizer::Shared()->RasterizeVectorLayer(*full);
    return full->Pixels;
}

TEST(EngineVectorEditsTest, RegionRedrawsAfterEditsLeaveWhatAFullRedrawGives) {
    // Connector routes follow their node far from the connector's own box,
    // and a thick arrow's head reaches past its box and its pad.
    VectorFixture f(400, 300);
    FlowchartNodeShape node = Boxed<FlowchartNodeShape>(10, 10, 40, 30);
    // The id is set before the connector is made, because the connector refers to its node by that
    // id.
    node.ShapeId = Guid::NewGuid();
    ConnectorShape link = Boxed<ConnectorShape>(100, 80, 110, 85);
    link.Source = {node.ShapeId, VectorPortKind::Right};
    link.SourceMarker = ConnectorMarkerKind::Diamond;
    ArrowShape arrow = Boxed<ArrowShape>(150, 200, 300, 200);
    arrow.Stroke = 14;
    for (const VectorShape& shape : std::vector<VectorShape>{node, link, arrow}) f.E.Vectors().AddVectorShape(shape);
    EXPECT_EQ(f.L().Pixels, FullRedraw(f.L())) << "added";
    // The connector must be rerouted with its node, and its old route near x = 40 wiped as well as
    // the new one drawn.
    f.E.Vectors().SetVectorShapeBounds(f.Id, 0, 60, 5, 95, 30);
    EXPECT_EQ(f.L().Pixels, FullRedraw(f.L())) << "node moved";
    f.E.Vectors().TransformVectorShape(f.Id, 2, false, 150, 230, 300, 230, 0.4f);
    EXPECT_EQ(f.L().Pixels, FullRedraw(f.L())) << "arrow moved and turned";
    // The region has to cover the arrow as it was at stroke 14; measured at stroke 2 it would
    // leave the old rim standing.
    f.E.Vectors().SetVectorShapeStroke(f.Id, 2, 2);
    EXPECT_EQ(f.L().Pixels, FullRedraw(f.L())) << "arrow thinned";
    f.E.History().Undo();
    EXPECT_EQ(f.L().Pixels, FullRedraw(f.L())) << "undone";
}

TEST(EngineVectorShapesTest, DashedSvgStrokesDrawTheirDashes) {
    // A dash of 2 and a gap of 2 view-box units is 20 pixels of each in a
    // 100-pixel box; butt caps end the dashes square on the line. (A path of
    // two points flattens to nothing, hence the middle point.)
    VectorFixture f(100, 100);
    SvgShape path = Boxed<SvgShape>(0, 0, 100, 100);
    // The box is 100 pixels for 10 units, so one unit is 10 pixels and the line lies at y = 50.
    // The markup's own black gives way to the shape's blue, as the colour check below shows.
    path.Svg = R"(<svg viewBox="0 0 10 10"><path stroke="#000" stroke-dasharray="2 2" d="M0 5 L5 5 L10 5"/></svg>)";
    path.Fill = false;
    path.Stroke = 4;
    f.E.Vectors().AddVectorShape(path);
    for (int32_t x = 0; x < 100; ++x) {
        // Dash and gap repeat every 40 pixels: x = 45 has phase 5 and is painted, x = 65 has phase
        // 25 and is blank. The pixels on both sides of each change are skipped, as they may be
        // partly covered.
        const int32_t phase = x % 40;
        if (phase == 0 || phase == 19 || phase == 20 || phase == 39) continue;
        EXPECT_EQ(f.At(x, 50)[3], phase < 20 ? 255 : 0) << x;
    }
    EXPECT_EQ(f.At(10, 48), (Rgba{0, 0, 255, 255}));
    // A stroke of 4 around y = 50 reaches from 48 to 52, so 54 is outside it.
    EXPECT_EQ(f.At(10, 54)[3], 0);
}

TEST(EngineVectorShapesTest, VectorizingTracesTheActiveLayerOntoANewVectorLayer) {
    Engine engine("Untitled", 60, 40, true);
    Document& doc = EngineTestAccess::Doc(engine);
    Layer& background = *doc.Layers[0];
    // A dark square over pixels 20..29, 10..19 of the layer.
    for (int32_t y = 10; y < 20; ++y)
        for (int32_t x = 20; x < 30; ++x) background.SetPixel(x, y, {10, 10, 10, 255});
    // Shifted by 5, the square shows at canvas x 25 to 34. That makes x = 30 painted, while x =
    // 22, inside the square before the shift, must be blank.
    background.OffsetX = 5;
    const int32_t entries = doc.History.EntryCount();

    ASSERT_TRUE(engine.Vectors().VectorizeActiveLayer(128, 1.0f));
    ASSERT_EQ(doc.Layers.size(), 2u);
    const Layer& traced = *doc.Layers.back();
    EXPECT_EQ(traced.Name, "Vector (Background)");
    EXPECT_EQ(doc.ActiveLayerId(), traced.Id);
    EXPECT_EQ(doc.History.EntryCount(), entries + 1);
    // The count before the step is the index of the entry it added.
    EXPECT_EQ(doc.History.EntryDescription(entries), "Vectorize Bitmap");
    const std::vector<VectorShape>& shapes = std::get<VectorData>(traced.Data).Shapes;
    ASSERT_EQ(shapes.size(), 1u);
    EXPECT_EQ(ShapeBase(shapes[0]).Name, "Contour 1");
    // Drawn where the square shows on the canvas, moved with the layer.
    EXPECT_EQ(traced.GetPixel(30, 15), (Rgba{40, 40, 40, 255}));
    EXPECT_EQ(traced.GetPixel(22, 15)[3], 0);
    EXPECT_EQ(traced.GetPixel(45, 15)[3], 0);
    engine.History().Undo();
    EXPECT_EQ(doc.Layers.size(), 1u);

    // Nothing to trace, or a layer that is not an unlocked raster: nothing added.
    struct Case {
        const char* What;
        std::function<void(Engine&)> Setup;
    };
    const Case cases[] = {
        {"transparent", [](Engine&) {}},
        {"light pixels",
         [](Engine& e) {
             EngineTestAccess::Doc(e).Layers[0]->SetPixel(3, 3, {200, 200, 200, 255});
         }},
        {"locked",
         [](Engine& e) {
             Layer& l = *EngineTestAccess::Doc(e).Layers[0];
             // Black would be traced on an unlocked layer, so the lock alone is what stops it
             // here.
             l.SetPixel(3, 3, {0, 0, 0, 255});
             l.Locked = true;
         }},
        {"vector", [](Engine& e) { e.LayerList().AddVectorLayer("Shapes"); }},
    };
    for (const Case& c : cases) {
        Engine other("Untitled", 20, 20, true);
        c.Setup(other);
        // Counted after the setup, because the vector case adds a layer itself.
        const size_t layers = other.GetDocument().Layers.size();
        EXPECT_FALSE(other.Vectors().VectorizeActiveLayer(128, 1.0f)) << c.What;
        EXPECT_EQ(other.GetDocument().Layers.size(), layers) << c.What;
    }
}

TEST(EngineVectorEditsTest, RegionRedrawsCoverLabelsWiderThanTheirShape) {
    // The label of a short line reaches far past it on both sides; moved
    // along its row it must leave nothing of itself behind.
    VectorFixture f(400, 120);
    // The text renderer is shared beyond this engine, so the installed one is kept and put back at
    // the end. The check in between is an EXPECT, which lets a failing test still reach that line.
    const auto installed = vector::VectorOps::SharedTextRenderer();
    vector::VectorOps::SetSharedTextRenderer(std::make_shared<vector::test::BlockRenderer>());
    LineShape line = Boxed<LineShape>(140, 60, 160, 60);
    line.Label.Text = "a label wider than its line";
    f.E.Vectors().AddVectorShape(line);
    // The line moves 160 pixels to the right, so both the old label around x 140 to 160 and the
    // new one must lie in the redrawn region.
    f.E.Vectors().SetVectorShapeBounds(f.Id, 0, 300, 60, 320, 60);
    EXPECT_EQ(f.L().Pixels, FullRedraw(f.L()));
    vector::VectorOps::SetSharedTextRenderer(installed);
}

TEST(EngineVectorConnectorsTest, NodesConnectorsAndHitTests) {
    VectorFixture f;
    FlowchartNodeShape a = Boxed<FlowchartNodeShape>(10, 10, 40, 30);
    FlowchartNodeShape b = Boxed<FlowchartNodeShape>(80, 50, 110, 70);
    a.ShapeId = Guid::NewGuid();
    b.ShapeId = Guid::NewGuid();
    // The ends match the ports: the right port of a is at x = 40, y = (10 + 30) / 2 = 20, and the
    // left port of b at 80, 60. The bottom port of a, where the other connector ends, is at 25,
    // 30.
    ConnectorShape out = Boxed<ConnectorShape>(40, 20, 80, 60);
    out.Source = {a.ShapeId, VectorPortKind::Right};
    out.Target = {b.ShapeId, VectorPortKind::Left};
    ConnectorShape in = Boxed<ConnectorShape>(0, 80, 25, 30);
    in.Target = {a.ShapeId, VectorPortKind::Bottom};
    // The order of adding fixes the indices used below: a is 0, b is 1, out is 2 and in is 3.
    for (const VectorShape& shape : std::vector<VectorShape>{a, b, out, in}) f.E.Vectors().AddVectorShape(shape);

    // Recorded even when the routing does not change.
    int32_t entries = f.Entries();
    f.E.Vectors().SetConnectorRouting(f.Id, 2, ConnectorRoutingKind::Orthogonal);
    EXPECT_EQ(f.Entries(), entries + 1);
    EXPECT_EQ(f.LastLabel(), "Set Connector Routing");
    entries = f.Entries();
    // The false picks the source end. It is given the port and point it already has, so nothing is
    // recorded.
    f.E.Vectors().RetargetConnectorEndpoint(f.Id, 2, false, 40, 20, out.Source);
    EXPECT_EQ(f.Entries(), entries);
    f.E.Vectors().RetargetConnectorEndpoint(f.Id, 2, false, 40, 20, {a.ShapeId, VectorPortKind::Top});
    EXPECT_EQ(f.LastLabel(), "Retarget Connector Endpoint");
    f.E.History().Undo();

    // Moving a node carries the connectors attached to it in the same entry.
    f.E.Vectors().SetVectorShapeBounds(f.Id, 0, 10, 0, 40, 20);
    const auto& moved = std::get<ConnectorShape>(f.Shapes()[2]);
    EXPECT_EQ(moved.Y1, 10);
    f.E.History().Undo();
    EXPECT_EQ(std::get<ConnectorShape>(f.Shapes()[2]).Y1, 20);
    f.E.History().Redo();
    EXPECT_EQ(std::get<ConnectorShape>(f.Shapes()[2]).Y1, 10);
    // Puts the node back at y 10 to 30, where the deletions below expect its ports.
    f.E.History().Undo();

    // Deleting a node frees both connectors at its former ports, through the
    // node's own command and the plain shape delete that Cut and the
    // assistant's actions take.
    for (const bool plain : {false, true}) {
        SCOPED_TRACE(plain);
        entries = f.Entries();
        if (plain)
            f.E.Vectors().DeleteVectorShape(f.Id, 0);
        else
            f.E.Vectors().DeleteFlowchartNodeWithDetachments(f.Id, 0);
        EXPECT_EQ(f.LastLabel(), "Delete Flowchart Node");
        ASSERT_EQ(f.Shapes().size(), 3u);
        // With the node gone from index 0 the rest move down by one, so the connectors are at 1
        // and 2.
        const auto& freedOut = std::get<ConnectorShape>(f.Shapes()[1]);
        const auto& freedIn = std::get<ConnectorShape>(f.Shapes()[2]);
        EXPECT_TRUE(freedOut.Source.TargetShapeId.IsEmpty());
        EXPECT_EQ(freedOut.X1, 40);
        EXPECT_EQ(freedOut.Y1, 20);
        EXPECT_TRUE(freedIn.Target.TargetShapeId.IsEmpty());
        EXPECT_EQ(freedIn.X2, 25);
        EXPECT_EQ(freedIn.Y2, 30);
        // Only the ends at the deleted node are freed; the far end stays attached to b.
        EXPECT_EQ(freedOut.Target.TargetShapeId, b.ShapeId);
        f.E.History().Undo();
        // An undone step no longer counts, so both rounds of the loop start from the same state.
        EXPECT_EQ(f.Entries(), entries);
        ASSERT_EQ(f.Shapes().size(), 4u);
        EXPECT_EQ(std::get<ConnectorShape>(f.Shapes()[3]).Target.TargetShapeId, a.ShapeId);
    }

    LineShape thin = Boxed<LineShape>(0, 0, 100, 0);
    thin.Stroke = 1;
    LineShape thick = thin;
    thick.Stroke = 10;
    // The reach fits half the stroke but no less than 2: stroke 1 is hit up to 2 pixels away,
    // stroke 10 up to 5.
    EXPECT_TRUE(EngineVectors::ShapeHitTest(thin, 50, 2));
    EXPECT_FALSE(EngineVectors::ShapeHitTest(thin, 50, 2.1f));
    EXPECT_TRUE(EngineVectors::ShapeHitTest(thick, 50, 5));
    EXPECT_FALSE(EngineVectors::ShapeHitTest(thick, 50, 5.1f));
    // Boxes ignore the angle: a corner of the unrotated box hits.
    RectShape turned = Boxed<RectShape>(0, 0, 100, 100);
    turned.Angle = 0.785398f;
    // Turned by 45 degrees about its centre, the drawn square no longer covers this corner.
    EXPECT_TRUE(EngineVectors::ShapeHitTest(turned, 1, 1));

    EXPECT_EQ(f.E.Vectors().HitTestVectorShapes(25, 20), (std::vector<int32_t>{0}));
    // Hiding the layer takes it out of the search over all layers but not out of the plain hit
    // test.
    f.L().Visible = false;
    EXPECT_TRUE(f.E.Vectors().HitTestAllVectorShapes(25, 20).empty());
    EXPECT_EQ(f.E.Vectors().HitTestVectorShapes(25, 20), (std::vector<int32_t>{0}));
}

}  // namespace
}  // namespace zamo
