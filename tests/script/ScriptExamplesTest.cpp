/*
 * Runs example scripts through the real parser, executor and engine and checks the layers, pixels
 * and brush they leave. Each entry of Examples pairs a script with a check, and the single test at
 * the end gives every one a new engine, so no example sees another's layers or brush. Named and
 * HasInk look into the finished document for the checks.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "document/VectorShape.h"
#include "engine/Engine.h"
#include "script/AiScriptGenerator.h"
#include "script/ScriptExecutor.h"
#include "script/ScriptParser.h"

// The example scripts the editor shows and teaches, each run on an 800 x 600
// document and checked in what it leaves there.

namespace zamo {
namespace {

// Searches from the bottom layer up and returns the first exact match, or null if there is none.
// The document keeps ownership of the layer.
const Layer* Named(const Document& document, std::string_view name) {
    for (const auto& layer : document.Layers)
        if (layer->Name == name) return layer.get();
    return nullptr;
}

std::vector<std::string> Names(const Document& document) {
    std::vector<std::string> names;
    for (const auto& layer : document.Layers) names.push_back(layer->Name);
    return names;
}

// Looks for any pixel whose alpha is not zero. The right and bottom bounds are exclusive, so 0, 0,
// 800, 600 covers the whole canvas.
bool HasInk(const Layer& layer, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    for (int32_t y = y0; y < y1; ++y)
        for (int32_t x = x0; x < x1; ++x)
            if (layer.GetPixel(x, y)[3] != 0) return true;
    return false;
}

struct Example {
    std::string Name;
    std::string Script;
    // Returns void because the ASSERT macros leave the function with a plain return.
    std::function<void(const Engine&)> Check;
};

std::vector<Example> Examples() {
    return {
        {"the landscape example", ScriptDefaults::SampleScript(),
         [](const Engine& e) {
             const Document& d = e.GetDocument();
             const std::vector<std::string> stack{"Sky",   "FarMountains", "MidMountains", "Lake",
                                                  "Shore", "Ground",       "Flowers"};
             const std::vector<std::string> names = Names(d);
             // Must come before the next line, where names.end() - 7 would point before the start
             // of a shorter list. Only the top seven are compared, as a new document may have
             // layers below them.
             ASSERT_GE(names.size(), stack.size());
             EXPECT_EQ(std::vector<std::string>(names.end() - 7, names.end()), stack);
             // The first sky band, mixed a 48th of the way from the first stop.
             EXPECT_EQ(Named(d, "Sky")->GetPixel(10, 390), (Rgba{75, 129, 201, 255}));
             EXPECT_EQ(Named(d, "Sky")->GetPixel(10, 410)[3], 0);
             // The blend mode goes to the layer just made.
             EXPECT_EQ(Named(d, "FarMountains")->BlendMode, BlendMode::Multiply);
             EXPECT_EQ(Named(d, "Sky")->BlendMode, BlendMode::Normal);
             EXPECT_EQ(Named(d, "Lake")->GetPixel(400, 500), (Rgba{0x3A, 0x7C, 0xC3, 255}));
             EXPECT_EQ(Named(d, "Lake")->GetPixel(400, 370)[3], 0);
             for (const char* painted : {"FarMountains", "MidMountains", "Shore", "Ground", "Flowers"})
                 EXPECT_TRUE(HasInk(*Named(d, painted), 0, 150, 800, 600)) << painted;
             // Flowers may be painted only from row 400 down; a scatter that strayed upwards would
             // show here.
             EXPECT_FALSE(HasInk(*Named(d, "Flowers"), 0, 0, 800, 400));
             EXPECT_EQ(e.LayerList().ActiveLayerId(), d.Layers.back()->Id);
         }},
        {"the watermark lines",
         "# Mountain Lake Landscape \xE2\x80\x94 800x600\nlayer Sky\ngradient 0,0 800,400 #4A80C9 #A0D8F0 24\n"
         "brush clouds\nopacity 0.20",
         [](const Engine& e) {
             EXPECT_EQ(e.GetDocument().Layers.back()->Name, "Sky");
             // The bands run left to right here, each 800 / 24 = 33.3 pixels wide, so x = 790 is
             // in the last one. It is mixed at its middle, 47/48 of the way: red goes from 74 to
             // 74 + 86 * 47/48 = 158, which is 0x9E.
             EXPECT_EQ(e.GetDocument().Layers.back()->GetPixel(790, 10), (Rgba{0x9E, 0xD6, 0xEF, 255}));
             EXPECT_EQ(e.Painting().GetBrushTip().Opacity, 0.2f);
             EXPECT_EQ(e.Painting().GetBrushTip().Style, BrushStyle::Round);
         }},
        {"a repeat block", "layer Lines\nsize 4\nrepeat 3 {\ndraw $i*10+100,0 $i*10+100,100\n}",
         [](const Engine& e) {
             const Layer& lines = *e.GetDocument().Layers.back();
             // $i counts from 0, so $i*10+100 gives 100, 110 and 120. At size 4 the lines leave x
             // = 105 clear between them.
             for (int32_t x : {100, 110, 120}) EXPECT_EQ(lines.GetPixel(x, 50), (Rgba{0, 0, 0, 255})) << x;
             EXPECT_EQ(lines.GetPixel(105, 50)[3], 0);
             EXPECT_EQ(lines.GetPixel(110, 150)[3], 0);
         }},
        {"a triangle", "vector_layer Shapes\ncolor #FF0000\ntriangle 0,0 800,0 400,600",
         [](const Engine& e) {
             const Layer& shapes = *e.GetDocument().Layers.back();
             EXPECT_EQ(shapes.Name, "Shapes");
             ASSERT_EQ(std::get<VectorData>(shapes.Data).Shapes.size(), 1u);
             const auto& path = std::get<FreePathShape>(std::get<VectorData>(shapes.Data).Shapes[0]);
             EXPECT_EQ(path.Pts, (std::vector<PointF>{{0, 0}, {800, 0}, {400, 600}}));
             // The script's color command sets the fill, while the outline stays black.
             EXPECT_EQ(path.FillColor, (Rgba{255, 0, 0, 255}));
             EXPECT_EQ(path.Color, (Rgba{0, 0, 0, 255}));
         }},
        {"a comment after a name", "layer Sky # far",
         [](const Engine& e) { EXPECT_EQ(e.GetDocument().Layers.back()->Name, "Sky # far"); }},
        {"the hints' examples",
         "layer Sky\ngradient 0,0 800,600 #87CEEB #FFD700 30\nlayer Meadow\nbrush watercolor\nscatter 20 100,400 "
         "600,160\nset brush=oil size=30 opacity=0.8",
         [](const Engine& e) {
             const Document& d = e.GetDocument();
             // The first of 30 bands, mixed 1/60 of the way: red 135 + 120/60 = 137 (0x89) and
             // blue 235 - 235/60 = 231 (0xE7).
             EXPECT_EQ(Named(d, "Sky")->GetPixel(5, 300), (Rgba{0x89, 0xCE, 0xE7, 255}));
             // The scatter starts at 100,400 and spans 600 x 160, so its points lie within x 100
             // to 700; the tested area is 20 pixels wider on both sides for the brush's own width.
             EXPECT_TRUE(HasInk(*Named(d, "Meadow"), 80, 380, 720, 520));
             EXPECT_FALSE(HasInk(*Named(d, "Meadow"), 0, 0, 800, 350));
             EXPECT_EQ(e.Painting().GetBrushTip().Opacity, 0.8f);
         }},
    };
}

TEST(ScriptExamplesTest, EveryExampleGivesItsDocument) {
    for (const Example& example : Examples()) {
        SCOPED_TRACE(example.Name);
        Engine engine{"Untitled", 800, 600, true};
        // The parser gets the same 800 x 600 as the engine, because the actions hold positions as
        // fractions of the canvas and another size would shift every pixel checked.
        const auto parsed = ScriptParser::ParseProgram(example.Script, 800, 600);
        ScriptExecutor::ExecuteActions(engine, parsed.Actions);
        // A failed ASSERT leaves only this check, so the remaining examples still run, and the
        // trace names the one that failed.
        example.Check(engine);
    }
}

}  // namespace
}  // namespace zamo
