/*
 * Checks how VectorOps draws a shape from its parsed scene, and when it reuses the scene and plan
 * it holds or falls back to the flat path. A counting renderer replaces the real one and records
 * how often it is asked to parse, plan and draw. Its green pixel lies outside the shape's box and
 * the flat path fills the box with red, so two pixels tell which route was taken. The counts then
 * show what came from the caches.
 */
#include "vector/SvgSceneCache.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>

#include "core/Errors.h"
#include "svg/SvgVectorFlattener.h"
#include "vector/ShapeOutlines.h"
#include "vector/ShapeRasterizer.h"
#include "vector/VectorTestSupport.h"

namespace zamo::vector {
namespace {

using test::Boxed;

// Counts the parses and plans asked of it. Markup "empty" parses to an empty
// scene, "bad" and "overflow" fail; a shape of kind "nothing" plans to
// nothing. A drawn plan paints the layer's first pixel green.
class CountingScenes final : public ISvgSceneRenderer {
public:
    // Mutable because the renderer's methods are const and still have to count.
    mutable std::atomic<int> Parses = 0, Plans = 0, Draws = 0;

    // Counts before deciding the outcome, so a parse that throws or returns null is counted as
    // well.
    std::shared_ptr<const Scene> Parse(std::string_view markup, const std::optional<std::string>&) const override {
        ++Parses;
        if (markup == "bad") throw FormatError("bad scene");
        if (markup == "overflow") throw OverflowError("too deep");
        if (markup == "empty") return nullptr;
        return std::make_shared<const Scene>();
    }
    std::shared_ptr<const Plan> BuildPlan(const Scene&, const SvgShape& shape) const override {
        ++Plans;
        if (shape.Kind == "nothing") return nullptr;
        return std::make_shared<const Plan>();
    }
    // Bytes 1 and 3 are the green and alpha of pixel (0, 0), which the flat path of a box starting
    // at 10 does not touch.
    void Rasterize(Layer& layer, const Plan&) const override {
        ++Draws;
        layer.Pixels[1] = 255;
        layer.Pixels[3] = 255;
    }
    std::optional<ShapeBox> PaintedBounds(const Scene&, const SvgShape& shape) const override {
        return ShapeBox{shape.X1 - 5, shape.Y1 - 5, shape.X2 + 5, shape.Y2 + 5};
    }
};

class SvgSceneCacheTest : public ::testing::Test {
protected:
    // The counting renderer is set after the flattener is installed, so it is the last one set
    // when the test body starts.
    void SetUp() override {
        // The real flattener draws the flat paths; the scenes are counted.
        svg::InstallVectorPathFlattener();
        VectorOps::SetSvgSceneRenderer(scenes_);
    }
    void TearDown() override { svg::InstallVectorPathFlattener(); }

    // The path covers its whole view box, so the flat route paints (30, 30) red. No stroke is
    // drawn that could blur the difference.
    static SvgShape Scened(std::string scene) {
        auto shape = Boxed<SvgShape>(10, 10, 50, 50);
        shape.Svg = R"(<svg viewBox="0 0 10 10"><path d="M0 0 H10 V10 H0 Z"/></svg>)";
        shape.Scene = std::move(scene);
        shape.Fill = true;
        shape.FillColor = {255, 0, 0, 255};
        shape.Stroke = 0;
        return shape;
    }
    std::pair<int, int> Counts() const { return {scenes_->Parses.load(), scenes_->Plans.load()}; }

    // Shared with VectorOps, so the fixture can still read the counters after handing it over.
    // gtest builds a fixture for each test, so they start at zero.
    std::shared_ptr<CountingScenes> scenes_ = std::make_shared<CountingScenes>();
};

TEST_F(SvgSceneCacheTest, AnUnchangedShapeIsParsedAndPlannedOnce) {
    const SvgShape a = Scened("<svg>a</svg>");
    SvgShape turned = a;
    turned.Angle = 0.5f;
    SvgShape renamed = a;
    renamed.SceneIdentity = "{\"NodeIds\":[]}";
    SvgShape nan = a;
    // NaN is unequal to itself, so a comparison of corners fails even against the same shape.
    // Drawing it twice therefore takes two plans but no new parse.
    nan.X1 = NAN;
    const SvgShape b = Scened("<svg>b</svg>");
    const SvgShape copy = a;

    struct Step {
        const char* What;
        const SvgShape* Shape;
        std::pair<int, int> Counts;
    };
    // The counts are running totals, so the order of the steps matters. Drawing b displaces the
    // scene of a, which is why a then costs a parse again, from 2 to 3. The changed node identity
    // costs another parse although the markup is the same.
    const Step steps[] = {
        {"first draw", &a, {1, 1}},
        {"again", &a, {1, 1}},
        {"an equal copy", &copy, {1, 1}},
        {"turned: a new plan only", &turned, {1, 2}},
        {"turned back: the one plan entry moved on", &a, {1, 3}},
        {"a NaN corner never matches", &nan, {1, 4}},
        {"", &nan, {1, 5}},
        {"another scene", &b, {2, 6}},
        {"the first again", &a, {3, 7}},
        {"other node identities", &renamed, {4, 8}},
    };
    // A cached plan saves planning, not drawing, so this rises by one at each step.
    int draws = 0;
    for (const Step& step : steps) {
        auto layer = Layer::NewTransparent("v", 60, 60);
        VectorOps::RasterizeShape(*layer, *step.Shape, {});
        EXPECT_EQ(Counts(), step.Counts) << step.What;
        EXPECT_EQ(scenes_->Draws, ++draws) << step.What;
        // Drawn by its scene, not its flat path in the shape's fill.
        EXPECT_EQ(layer->GetPixel(0, 0), (Rgba{0, 255, 0, 255})) << step.What;
        EXPECT_EQ(layer->GetPixel(30, 30)[3], 0) << step.What;
    }
}

TEST_F(SvgSceneCacheTest, ShapesTheSceneCannotDrawFallBackToTheirFlatPathAndLeaveTheCaches) {
    const SvgShape cached = Scened("<svg>cached</svg>");
    auto scratch = Layer::NewTransparent("v", 60, 60);
    ASSERT_TRUE(VectorOps::TryRasterizeScene(*scratch, cached, {}));
    // Full coverage hides nothing, so the red pixel stays visible; the mere presence of a mask
    // rules out the scene.
    const std::vector<uint8_t> mask(60 * 60, 255);

    struct Case {
        const char* What;
        SvgShape Shape;
        bool Masked;
        std::pair<int, int> Asked;
    };
    SvgShape none = Scened("");
    // An absent scene, unlike the blank one below, which has a value holding just whitespace.
    none.Scene.reset();
    SvgShape nothing = Scened("<svg>plans to nothing</svg>");
    nothing.Kind = "nothing";
    // Asked is the number of extra parses and plans for one call. The first three cases must be
    // turned away before the renderer is asked; the empty and bad ones cost a parse and never
    // reach planning.
    const Case cases[] = {
        {"a clip mask, even when cached", cached, true, {0, 0}}, {"no scene", none, false, {0, 0}},
        {"blank scene", Scened(" \t\n"), false, {0, 0}},         {"empty scene", Scened("empty"), false, {1, 0}},
        {"unreadable scene", Scened("bad"), false, {1, 0}},
    };
    for (const Case& c : cases) {
        const auto before = Counts();
        auto layer = Layer::NewTransparent("v", 60, 60);
        const std::span<const uint8_t> clip = c.Masked ? std::span<const uint8_t>(mask) : std::span<const uint8_t>{};
        EXPECT_FALSE(VectorOps::TryRasterizeScene(*layer, c.Shape, clip)) << c.What;
        EXPECT_EQ(Counts(), (std::pair{before.first + c.Asked.first, before.second + c.Asked.second})) << c.What;
        // Draws on the layer the refused attempt was given, so the transparent corner checked
        // below also shows that the attempt left no green there.
        VectorOps::RasterizeShape(*layer, c.Shape, clip);
        EXPECT_EQ(layer->GetPixel(30, 30), (Rgba{255, 0, 0, 255})) << c.What << ": the flat path is drawn";
        EXPECT_EQ(layer->GetPixel(0, 0)[3], 0) << c.What;
    }
    // Nothing above replaced the cached scene or its plan.
    const auto before = Counts();
    // Succeeds with no new parse or plan, so neither the failed parses nor the masked draw pushed
    // out the entry made at the start.
    EXPECT_TRUE(VectorOps::TryRasterizeScene(*scratch, cached, {}));
    EXPECT_EQ(Counts(), before);
    // A scene that plans to nothing is kept, its plan is not.
    for (const bool first : {true, false}) {
        // The first pass adds one parse and one plan, the second just a plan, because the null
        // plan was not stored and has to be asked for again.
        const auto start = Counts();
        EXPECT_FALSE(VectorOps::TryRasterizeScene(*scratch, nothing, {}));
        EXPECT_EQ(Counts(), (std::pair{start.first + (first ? 1 : 0), start.second + 1}));
    }
    // Only the parse errors of markup that is not a scene are contained.
    EXPECT_THROW(VectorOps::TryRasterizeScene(*scratch, Scened("overflow"), {}), OverflowError);
}

TEST_F(SvgSceneCacheTest, RenderedBoundsJoinThePathAndTheCachedScene) {
    SvgShape shape = Scened("<svg>bounds</svg>");
    shape.Svg = R"(<svg viewBox="0 0 10 10"><path d="M0 0 H20 V10 H0 Z"/></svg>)";
    // The path reaches past the box to the right; the scene 5 pixels round it.
    const std::optional<ShapeBox> bounds = VectorOps::RenderedBounds(shape);
    ASSERT_TRUE(bounds);
    // The box is 40 pixels wide for 10 units, so H20 ends at 10 + 20 * 4 = 90. The scene spans 5
    // to 55 both ways, and the union takes its left, top and bottom but the path's right edge.
    EXPECT_EQ(*bounds, (ShapeBox{5, 5, 90, 55}));
    auto layer = Layer::NewTransparent("v", 60, 60);
    VectorOps::RasterizeShape(*layer, shape, {});
    // One parse covers both calls, and the single plan belongs to the drawing.
    EXPECT_EQ(Counts(), (std::pair{1, 1})) << "the drawing found the scene the bounds parsed";

    for (const char* unreadable : {"bad", "empty"}) {
        shape.Scene = unreadable;
        // Whether the parse throws or returns null, the bounds are those of the path alone.
        EXPECT_EQ(VectorOps::RenderedBounds(shape), (ShapeBox{10, 10, 90, 50})) << unreadable;
    }
}

}  // namespace
}  // namespace zamo::vector
