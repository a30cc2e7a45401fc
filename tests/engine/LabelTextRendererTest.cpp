/*
 * Checks which font family a label is set in, that measuring agrees with drawing, and that a
 * shape's label reaches its vector layer with exactly the raster's pixels. RendererWith supplies
 * fonts under chosen names, so the family tests do not depend on the machine; the
 * default-constructed text renderer stands in where the engine's own label drawing has to be
 * matched.
 */
#include "engine/LabelTextRenderer.h"

#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/EngineTestAccess.h"
#include "text/TextTestFonts.h"

namespace zamo {
namespace {

// Starts from an empty font set and loads the same font bytes under each name, so the renderers
// built here differ in family names and not in glyphs.
std::shared_ptr<const text::TextRenderer> RendererWith(const std::vector<std::string>& families) {
    auto renderer = std::make_shared<text::TextRenderer>(text::TextRenderer::FontSet::None);
    for (const std::string& name : families)
        renderer->Fonts().LoadFont(name, test::ReadFontBytes(test::BlocksFontPath()));
    return renderer;
}

TEST(LabelTextRendererTest, SetsLabelsInAPlainSansRatherThanTheFirstFamilyListed) {
    struct Case {
        std::vector<std::string> Families;
        std::string Expected;
    };
    // A plain sans wins wherever it stands in the list, and Liberation Sans goes before Noto Sans.
    // Without one, Aardvark Symbols is expected although Zed Dingbats was loaded first, so the
    // fallback does not follow load order.
    const Case cases[] = {
        {{"Aardvark Symbols", "Noto Sans", "Liberation Sans"}, "Liberation Sans"},
        {{"Aardvark Symbols", "Arial", "DejaVu Sans"}, "DejaVu Sans"},
        {{"Aardvark Symbols", "Inter"}, "Inter"},
        {{"Zed Dingbats", "Aardvark Symbols"}, "Aardvark Symbols"},
        {{}, ""},
    };
    for (const Case& c : cases) {
        const LabelTextRenderer labels(RendererWith(c.Families));
        EXPECT_EQ(labels.Family(), c.Expected) << c.Families.size();
    }
    // With no family at all, drawing gives an empty raster and measuring gives 0 x 0, instead of
    // an error.
    const LabelTextRenderer none(RendererWith({}));
    EXPECT_TRUE(none.RasterizeText("AB", {0, 0, 0, 255}, TextAlignment::Center, 20).Pixels.empty());
    EXPECT_EQ(none.MeasureText("AB", TextAlignment::Center, 20), (std::pair<uint32_t, uint32_t>{0, 0}));
}

TEST(LabelTextRendererTest, MeasuresTheRasterItDraws) {
    const LabelTextRenderer blocks(RendererWith({"DejaVu Sans"}));
    // "A" is a 10 x 14 box at 20 px, "B" 8 x 14 kerned 1 pixel into it,
    // inside a 4-pixel margin.
    const vector::LabelRaster ab = blocks.RasterizeText("AB", {10, 20, 30, 255}, TextAlignment::Left, 20);
    ASSERT_EQ(ab.Width, 27u);
    // 14 rows of glyph and a margin of 4 above and below make 22.
    ASSERT_EQ(ab.Height, 22u);
    // Alpha of pixel (4, 4), the first one inside the margin; the next check reads one row higher,
    // still in the margin.
    EXPECT_EQ(ab.Pixels[(4 * ab.Width + 4) * 4 + 3], 255);
    EXPECT_EQ(ab.Pixels[(3 * ab.Width + 4) * 4 + 3], 0);

    const LabelTextRenderer installed(std::make_shared<const text::TextRenderer>());
    // Measure and raster are compared with each other and not with fixed sizes, so this holds
    // whichever font the default renderer picks.
    for (const LabelTextRenderer* labels : {&blocks, &installed})
        for (const auto& [text, size] : {std::pair<std::string, float>{"AB", 20.0f},
                                         {"Label text", 13.5f},
                                         {"x", 4.0f},
                                         {"Wide label with spaces", 48.0f}}) {
            const vector::LabelRaster raster = labels->RasterizeText(text, {0, 0, 0, 255}, TextAlignment::Center, size);
            EXPECT_EQ(labels->MeasureText(text, TextAlignment::Center, size),
                      (std::pair<uint32_t, uint32_t>{raster.Width, raster.Height}))
                << labels->Family() << " " << text;
            EXPECT_EQ(raster.Pixels.size(), size_t{raster.Width} * raster.Height * 4);
        }
}

TEST(LabelTextRendererTest, EngineLabelsDrawWhereTheTextRendersThem) {
    Engine engine("Untitled", 200, 80, true);
    const uint64_t id = engine.LayerList().AddVectorLayer("Shapes");
    RectShape box;
    box.X1 = 10, box.Y1 = 10, box.X2 = 190, box.Y2 = 70;
    box.Stroke = 1;
    // An unfilled box leaves its inside transparent, so any pixel found there comes from the
    // label.
    box.Fill = false;
    box.Color = {200, 0, 0, 255};
    box.Label.Text = "Zamo label";
    box.Label.FontSize = 18;
    box.Label.Color = {0, 0, 128, 255};
    engine.Vectors().AddVectorShape(box);
    const Layer& layer = *EngineTestAccess::Doc(engine).GetLayerById(id);

    // The text library's raster of the label, centred on the box: over the
    // empty inside of the box the layer holds exactly its pixels.
    const LabelTextRenderer labels(std::make_shared<const text::TextRenderer>());
    ASSERT_FALSE(labels.Family().empty());
    const vector::LabelRaster raster = labels.RasterizeText("Zamo label", box.Label.Color, box.Label.Alignment, 18);
    ASSERT_GT(raster.Width, 0u);
    // The box centre is (100, 40). Halves round to the even neighbour: a raster 91 wide would
    // start at 54.5, which becomes 54.
    const auto x0 = static_cast<int32_t>(std::nearbyint(100.0f - static_cast<float>(raster.Width) / 2.0f));
    const auto y0 = static_cast<int32_t>(std::nearbyint(40.0f - static_cast<float>(raster.Height) / 2.0f));
    size_t inked = 0, mismatched = 0;
    // The scan keeps clear of the box's stroke, which lies around 10 and 190 across and 10 and 70
    // down.
    for (int32_t y = 12; y < 68; ++y)
        for (int32_t x = 12; x < 188; ++x) {
            Rgba expected{0, 0, 0, 0};
            if (x >= x0 && y >= y0 && x < x0 + static_cast<int32_t>(raster.Width) &&
                y < y0 + static_cast<int32_t>(raster.Height)) {
                const uint8_t* p = raster.Pixels.data() + ((y - y0) * raster.Width + (x - x0)) * 4;
                expected = {p[0], p[1], p[2], p[3]};
            }
            inked += expected[3] == 255;
            mismatched += layer.GetPixel(x, y) != expected;
        }
    // Without enough opaque pixels, a blank raster on a blank layer would also count no mismatch.
    EXPECT_GT(inked, 100u);
    EXPECT_EQ(mismatched, 0u);
}

}  // namespace
}  // namespace zamo
