#include "svg/SvgVectorSceneRenderer.h"

#include <gtest/gtest.h>

#include "svg/SvgSceneRasterizer.h"
#include "svg/SvgSceneRenderer.h"
#include "svg/SvgSceneSupport.h"
#include "svg/SvgShapeFactory.h"
#include "svg/SvgVectorFlattener.h"
#include "vector/ShapeOutlines.h"
#include "vector/ShapeRasterizer.h"

namespace zamo::svg {
namespace {

// Two colours and a half-transparent group: no single flat path holds it.
constexpr std::string_view Markup =
    R"(<svg viewBox="0 0 10 10"><g opacity="0.5"><rect width="10" height="5" fill="#ff0000"/></g>)"
    R"(<circle cx="5" cy="7.5" r="2" stroke="#00ff00" stroke-width="1" fill="#0000ff"/></svg>)";

TEST(SvgVectorSceneRendererTest, ShapesWithScenesDrawTheirSceneWhereTheBoundsSay) {
    InstallVectorPathFlattener();
    auto [shape, isScene] = SvgShapeFactory::Build(Markup, "badge", 20, 10, 120, 110);
    ASSERT_TRUE(isScene);
    ASSERT_TRUE(shape.Scene);
    shape.Angle = 0.2f;
    // The scene's own styles decide: the shape's opacity and colours are the
    // flat path's.
    shape.Opacity = 0.3f;
    shape.Color = {1, 2, 3, 255};

    auto layer = Layer::NewTransparent("v", 140, 130);
    vector::VectorOps::RasterizeShape(*layer, shape, {});

    // The same pixels as the scene renderer's own plan of the placed scene.
    const SvgSceneParseResult parsed = SvgSceneSupport::ParseShapeScene(*shape.Scene, shape.SceneIdentity);
    const SvgMatrix placement = SvgSceneRenderer::BuildPlacementTransform(parsed.Scene.get(), 20, 10, 120, 110, 0.2f);
    auto direct = Layer::NewTransparent("v", 140, 130);
    ASSERT_GT(SvgSceneRasterizer::Rasterize(*direct, *SvgSceneRenderer::BuildPlan(parsed.Scene.get(), placement)), 0);
    EXPECT_EQ(layer->Pixels, direct->Pixels);

    // Its own colours: the group at half alpha, the circle solid blue.
    const Rgba top = layer->GetPixel(70, 30);
    EXPECT_EQ(top[0], 255);
    EXPECT_NEAR(top[3], 128, 1);
    EXPECT_EQ(layer->GetPixel(70, 85), (Rgba{0, 0, 255, 255}));

    // Every pixel it paints lies inside its rendered bounds.
    const std::optional<ShapeBox> bounds = vector::VectorOps::RenderedBounds(shape);
    ASSERT_TRUE(bounds);
    size_t outside = 0;
    for (uint32_t y = 0; y < layer->Height; ++y)
        for (uint32_t x = 0; x < layer->Width; ++x)
            if (layer->GetPixel(static_cast<int32_t>(x), static_cast<int32_t>(y))[3] != 0)
                outside += x + 1 < bounds->X1 || x > bounds->X2 || y + 1 < bounds->Y1 || y > bounds->Y2;
    EXPECT_EQ(outside, 0u);

    // Drawn again from the caches, the same pixels.
    auto again = Layer::NewTransparent("v", 140, 130);
    vector::VectorOps::RasterizeShape(*again, shape, {});
    EXPECT_EQ(again->Pixels, layer->Pixels);

    // A clip mask draws the flat path in the shape's own colours instead.
    const std::vector<uint8_t> clip(140 * 130, 255);
    auto clipped = Layer::NewTransparent("v", 140, 130);
    vector::VectorOps::RasterizeShape(*clipped, shape, clip);
    EXPECT_NE(clipped->Pixels, layer->Pixels);
}

TEST(SvgVectorSceneRendererTest, AnEmptySceneIsNoScene) {
    const SvgVectorSceneRenderer renderer;
    EXPECT_EQ(renderer.Parse(R"(<svg viewBox="0 0 10 10"></svg>)", std::nullopt), nullptr);
    const auto scene = renderer.Parse(Markup, std::nullopt);
    ASSERT_NE(scene, nullptr);
    SvgShape box;
    box.X1 = 0, box.Y1 = 0, box.X2 = 10, box.Y2 = 10;
    EXPECT_NE(renderer.BuildPlan(*scene, box), nullptr);
    EXPECT_TRUE(renderer.PaintedBounds(*scene, box));
}

}  // namespace
}  // namespace zamo::svg
