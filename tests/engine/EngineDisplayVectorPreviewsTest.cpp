#include <gtest/gtest.h>

#include <cmath>

#include "core/Errors.h"
#include "engine/Engine.h"
#include "engine/EngineTestAccess.h"
#include "svg/SvgSceneSupport.h"
#include "text/TextTestFonts.h"

// Vector layers of SVG shapes drawn by the canvas at the display scale.

namespace zamo {
namespace {

constexpr const char* SceneMarkup =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 10 10\">"
    "<rect x=\"0\" y=\"0\" width=\"10\" height=\"5\" fill=\"#ff0000\"/>"
    "<circle cx=\"5\" cy=\"7.5\" r=\"2.5\" fill=\"#0000ff\"/></svg>";
constexpr const char* FlatMarkup = "<svg viewBox=\"0 0 10 10\"><path d=\"M0 0 L10 0 L10 10 Z\"/></svg>";

// An SVG shape over the box, drawn from its structured scene or, without
// one, from its flat path in the shape's colours.
SvgShape Svg(float x1, float y1, float x2, float y2, bool scene, float stroke) {
    SvgShape s;
    s.Name = "Svg";
    s.Kind = "svg";
    s.X1 = x1, s.Y1 = y1, s.X2 = x2, s.Y2 = y2;
    s.Stroke = stroke;
    s.Color = {0, 0, 0, 255};
    s.FillColor = {0, 160, 0, 255};
    if (scene) {
        s.Svg = SceneMarkup;
        bool isScene = false;
        std::optional<std::string> identity;
        s.Scene = svg::SvgSceneSupport::BuildPayloadAndIdentity(SceneMarkup, isScene, identity);
        s.SceneIdentity = identity;
    } else {
        s.Svg = FlatMarkup;
    }
    return s;
}

struct VectorFixture {
    std::unique_ptr<Engine> E;
    uint64_t Id = 0;
    explicit VectorFixture(int32_t width = 80, int32_t height = 60, float k = 1) {
        E = std::make_unique<Engine>("Doc", width, height, true);
        E->Text().SetTextRenderer(std::make_shared<const text::TextRenderer>(test::BlocksRenderer()));
        Id = E->LayerList().AddVectorLayer("Vector");
        E->Vectors().AddVectorShape(Svg(10 * k, 8 * k, 50 * k, 48 * k, true, 1.5f * k));
        E->Vectors().AddVectorShape(Svg(52 * k, 10 * k, 74 * k, 40 * k, false, 1.5f * k));
    }
    Document& Doc() { return EngineTestAccess::Doc(*E); }
    Layer& VectorLayer() { return *Doc().GetLayerByIdMut(Id); }
};

int AlphaAt(const DisplayVectorPreview& p, uint32_t x, uint32_t y) {
    return (*p.Pixels)[(static_cast<size_t>(y) * p.Width + x) * 4 + 3];
}

TEST(EngineDisplayVectorPreviewsTest, DisplayVectorLayersAreThePlainSvgRunAtTheTop) {
    VectorFixture f;
    ASSERT_EQ(f.E->Text().GetDisplayVectorLayerIds(), (Engine::LayerIdSet{f.Id}));

    struct Case {
        const char* name;
        void (*change)(Layer&);
        bool display;
    };
    const Case cases[] = {
        {"plain", [](Layer&) {}, true},
        {"with a rectangle", [](Layer& l) { std::get<VectorData>(l.Data).Shapes.push_back(RectShape{}); }, false},
        {"empty markup", [](Layer& l) { std::get<SvgShape>(std::get<VectorData>(l.Data).Shapes[0]).Svg.clear(); },
         false},
        {"no shapes", [](Layer& l) { std::get<VectorData>(l.Data).Shapes.clear(); }, false},
        {"locked", [](Layer& l) { l.Locked = true; }, false},
        {"opacity 0", [](Layer& l) { l.Opacity = 0; }, false},
        {"multiply", [](Layer& l) { l.BlendMode = BlendMode::Multiply; }, false},
        {"clipped", [](Layer& l) { l.ClippingMask = true; }, false},
        {"fill 0.99", [](Layer& l) { l.FillOpacity = 0.99f; }, false},
        {"in a group", [](Layer& l) { l.ParentId = 1; }, false},
    };
    for (const Case& c : cases) {
        const auto copy = Layer::CloneLayer(f.VectorLayer());
        c.change(*copy);
        EXPECT_EQ(EngineText::IsDisplayVectorLayer(*copy), c.display) << c.name;
    }

    // Each set is its own run: a visible text layer on top ends the vector
    // set, a hidden raster layer does not.
    const uint64_t hidden = f.E->LayerList().AddLayer("Hidden");
    f.Doc().GetLayerByIdMut(hidden)->Visible = false;
    EXPECT_EQ(f.E->Text().GetDisplayVectorLayerIds(), (Engine::LayerIdSet{f.Id}));
    TextData text = test::BlocksText("A");
    text.ParagraphRuns.emplace_back();
    const uint64_t textId = f.E->Text().CreateTextPreview(text);
    EXPECT_TRUE(f.E->Text().GetDisplayVectorLayerIds().empty());
    EXPECT_EQ(f.E->Text().GetDisplayTextLayerIds(), (Engine::LayerIdSet{textId}));
    f.Doc().GetLayerByIdMut(textId)->Visible = false;
    EXPECT_EQ(f.E->Text().GetDisplayVectorLayerIds(), (Engine::LayerIdSet{f.Id}));
    EXPECT_TRUE(f.E->Text().GetDisplayTextLayerIds().empty());
}

TEST(EngineDisplayVectorPreviewsTest, AtScaleOneThePreviewIsTheLayersPixelsAndAtFourAFourTimesRender) {
    VectorFixture f;
    const Layer& layer = f.VectorLayer();
    const std::vector<DisplayVectorPreview> one = f.E->Text().GetDisplayVectorPreviews(1);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].LayerId, f.Id);
    EXPECT_EQ(one[0].LayerIndex, f.Doc().LayerIndexById(f.Id));
    EXPECT_EQ(one[0].RasterScale, 1.0f);
    EXPECT_EQ(one[0].CanvasX, 0.0f);
    EXPECT_EQ(one[0].CanvasY, 0.0f);
    ASSERT_EQ(one[0].Width, layer.Width);
    ASSERT_EQ(one[0].Height, layer.Height);
    EXPECT_TRUE(*one[0].Pixels == std::vector<uint8_t>(layer.Pixels));
    // Both shapes drew: the scene's red band and the flat path's triangle.
    EXPECT_EQ(layer.GetPixel(30, 12), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(layer.GetPixel(72, 14)[1], 160);

    // Scale 4 gives what the same shapes drawn four times as large give.
    VectorFixture big(320, 240, 4);
    const Layer& bigLayer = big.VectorLayer();
    const std::vector<DisplayVectorPreview> four = f.E->Text().GetDisplayVectorPreviews(4);
    ASSERT_EQ(four.size(), 1u);
    EXPECT_EQ(four[0].RasterScale, 4.0f);
    ASSERT_EQ(four[0].Width, 320u);
    ASSERT_EQ(four[0].Height, 240u);
    const std::vector<uint8_t> expected = bigLayer.Pixels;
    size_t worst = 0;
    for (size_t i = 0; i < expected.size(); ++i)
        worst = std::max<size_t>(worst, static_cast<size_t>(std::abs((*four[0].Pixels)[i] - expected[i])));
    EXPECT_LE(worst, 1u);
    // Sharp at that scale: the rectangle's top edge goes from empty to full
    // within one raster pixel, where a scale-1 raster stretched four times
    // would spread it over four.
    EXPECT_EQ(AlphaAt(four[0], 120, 31), 0);
    EXPECT_EQ(AlphaAt(four[0], 120, 32), 255);
}

TEST(EngineDisplayVectorPreviewsTest, APreviewIsKeptUntilTheLayerChangesOrMoves) {
    VectorFixture f;
    const auto first = f.E->Text().GetDisplayVectorPreviews(2);
    ASSERT_EQ(first.size(), 1u);
    const int64_t bytes = f.E->Text().DisplayPreviewBytes();
    EXPECT_EQ(bytes, static_cast<int64_t>(first[0].Pixels->size()));
    // The same pixel array while nothing changed, with the opacity read anew.
    f.VectorLayer().Opacity = 0.5f;
    const auto again = f.E->Text().GetDisplayVectorPreviews(2);
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0].Pixels, first[0].Pixels);
    EXPECT_EQ(again[0].Opacity, 0.5f);

    // An edit redraws it, replacing (not adding to) the cached bytes.
    SvgShape& shape = std::get<SvgShape>(std::get<VectorData>(f.VectorLayer().Data).Shapes[0]);
    shape.X1 = 0;
    f.VectorLayer().MarkContentChanged();
    const auto edited = f.E->Text().GetDisplayVectorPreviews(2);
    ASSERT_EQ(edited.size(), 1u);
    EXPECT_NE(edited[0].Pixels, first[0].Pixels);
    EXPECT_GT(AlphaAt(edited[0], 4, 30), 0);
    EXPECT_EQ(f.E->Text().DisplayPreviewBytes(), bytes);
    // A moved layer goes where the composite puts its pixels: its whole-pixel
    // offset.
    f.VectorLayer().OffsetX = 5.75f;
    const auto moved = f.E->Text().GetDisplayVectorPreviews(2);
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(moved[0].CanvasX, 5.0f);
    EXPECT_TRUE(*moved[0].Pixels == *edited[0].Pixels);
    // Hidden, it has no preview.
    f.VectorLayer().Visible = false;
    EXPECT_TRUE(f.E->Text().GetDisplayVectorPreviews(2).empty());

    EXPECT_NO_THROW(f.E->Text().GetDisplayVectorPreviews(1e-6f));
    for (float bad : {0.0f, -1.0f, std::nanf(""), INFINITY}) {
        try {
            f.E->Text().GetDisplayVectorPreviews(bad);
            FAIL() << bad;
        } catch (const ArgumentOutOfRangeError& e) {
            EXPECT_EQ(e.ParamName(), "targetScale");
            EXPECT_STREQ(e.what(), "Display scale must be finite and positive.");
        }
    }
}

TEST(EngineDisplayVectorPreviewsTest, TextAndVectorPreviewsShareTheBudget) {
    VectorFixture f;
    TextData text = test::BlocksText("AAAA");
    text.ParagraphRuns.emplace_back();
    // A text layer under the vector layer is not a display layer; one above
    // it would end the vector run, so the text goes on top and the vector
    // set is read with the text hidden.
    const uint64_t textId = f.E->Text().CreateTextPreview(text);
    Layer& textLayer = *f.Doc().GetLayerByIdMut(textId);
    const int64_t textOne = static_cast<int64_t>(f.E->Text().GetDisplayTextPreviews(1).at(0).Pixels->size());
    textLayer.Visible = false;
    const int64_t vectorOne = static_cast<int64_t>(f.E->Text().GetDisplayVectorPreviews(1).at(0).Pixels->size());
    const int64_t vectorTwo = static_cast<int64_t>(f.E->Text().GetDisplayVectorPreviews(2).at(0).Pixels->size());
    ASSERT_EQ(f.E->Text().DisplayPreviewBytes(), textOne + vectorOne + vectorTwo);

    // Over budget at scale 2, the least recently used entry of another scale
    // goes first: the text's scale-1 preview, not the vector's.
    EngineTestAccess::SetDisplayPreviewBudget(*f.E, textOne + vectorOne + vectorTwo - 1);
    f.E->Text().GetDisplayVectorPreviews(2);
    EXPECT_EQ(f.E->Text().DisplayPreviewBytes(), vectorOne + vectorTwo);
    // The scale in use stays even beyond the budget.
    EngineTestAccess::SetDisplayPreviewBudget(*f.E, 1);
    EXPECT_EQ(f.E->Text().GetDisplayVectorPreviews(2).size(), 1u);
    EXPECT_EQ(f.E->Text().DisplayPreviewBytes(), vectorTwo);
}

TEST(EngineDisplayVectorPreviewsTest, AHugeLayerIsRasterisedWithinSixtyFourMillionPixels) {
    // Only the layer's size is read: its own pixels are left empty.
    VectorFixture f(100, 100);
    Layer& layer = f.VectorLayer();
    layer.Width = 20000;
    layer.Height = 20000;
    layer.Pixels = PixelBuffer();
    layer.MarkContentChanged();
    const auto previews = f.E->Text().GetDisplayVectorPreviews(2);
    ASSERT_EQ(previews.size(), 1u);
    EXPECT_FLOAT_EQ(previews[0].RasterScale, 0.4f);
    EXPECT_EQ(previews[0].Width, 8000u);
    EXPECT_EQ(previews[0].Height, 8000u);
    EXPECT_EQ(previews[0].Pixels->size(), size_t{8000} * 8000 * 4);
}

}  // namespace
}  // namespace zamo
