#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/EngineFileTestSupport.h"
#include "engine/EngineTestAccess.h"
#include "engine/VectorShapeRasterizer.h"

namespace zamo {
namespace {

template <typename S>
S Boxed(float x1, float y1, float x2, float y2) {
    S s;
    s.X1 = x1, s.Y1 = y1, s.X2 = x2, s.Y2 = y2;
    s.Stroke = 3;
    s.Color = {0, 0, 255, 255};
    s.FillColor = {255, 0, 0, 200};
    return s;
}

TEST(EngineVectorShapesTest, EveryEngineDrawsShapes) {
    Engine engine("Untitled", 100, 60, true);
    engine.SetMirrorEnabled(true);
    engine.SetMirrorCenter(50, 30);
    RectShape rect = Boxed<RectShape>(10, 10, 30, 30);
    rect.Name = "Box";
    engine.DrawSymmetricVectorShape(rect);
    const Layer& layer = *EngineTestAccess::Doc(engine).Layers[0];
    EXPECT_EQ(layer.GetPixel(20, 20), (Rgba{255, 0, 0, 200}));
    EXPECT_EQ(layer.GetPixel(80, 20), (Rgba{255, 0, 0, 200}));
    EXPECT_EQ(layer.GetPixel(10, 20), (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(layer.GetPixel(50, 20)[3], 0);
}

TEST(EngineVectorShapesTest, VectorLayerReopensWithTheSameShapesAndPixels) {
    ScratchFolder folder;
    Engine engine("Untitled", 120, 90, true);
    const uint64_t id = engine.AddVectorLayer("Shapes");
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
    std::get<VectorData>(layer.Data).Shapes = {Boxed<CircleShape>(5, 5, 55, 45), star, Boxed<ArrowShape>(10, 70, 100, 70),
                                               path};
    VectorShapeRasterizer::Shared()->RasterizeVectorLayer(layer);
    size_t painted = 0;
    for (size_t i = 3; i < layer.Pixels.size(); i += 4) painted += layer.Pixels[i] != 0;
    EXPECT_GT(painted, 3000u);

    engine.SaveNative(folder / "shapes.zamo");
    Engine reopened("Untitled", 1, 1, true);
    reopened.LoadNative(folder / "shapes.zamo");
    const Layer& back = *reopened.GetDocument().Layers.back();
    ASSERT_TRUE(std::holds_alternative<VectorData>(back.Data));
    EXPECT_EQ(std::get<VectorData>(back.Data), std::get<VectorData>(layer.Data));
    EXPECT_EQ(back.Pixels, layer.Pixels);
}

}  // namespace
}  // namespace zamo
