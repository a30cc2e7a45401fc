/*
 * Applies AI action records to a real engine and checks both the sentence returned to the model
 * and the state left behind. The fixture's Apply sends one record through AiActionApplier, and its
 * small readers then fetch layers or shapes anew, so each check sees the state after the latest
 * action. Steps within a test build on each other: layer and shape indices, the active layer and
 * the brush carry over from one line to the next. The last test needs no engine and checks the
 * text parsers and number formatting alone.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "ai/AiActionApplier.h"
#include "core/Errors.h"
#include "engine/Engine.h"

namespace zamo {
namespace {

using namespace AiAction;
namespace A = AiActionApplier;

AiAction::PointList Points(std::vector<std::array<float, 2>> pts) {
    return std::make_shared<const std::vector<std::array<float, 2>>>(std::move(pts));
}

class AiActionApplierTest : public ::testing::Test {
protected:
    // The expected coordinates in these tests are fractions of this 800 x 600 canvas.
    AiActionApplierTest() : engine_("doc", 800, 600, false) {}

    // Passes templates_ as it is at the time of the call, so a test can swap the catalogue before
    // applying.
    std::string Apply(const AiActionRecord& action) { return A::Apply(&engine_, &action, templates_); }

    // Background renamed A, then B and C above it.
    void ThreeLayers() {
        engine_.LayerList().RenameLayer(engine_.LayerList().GetAllLayerIds()[0], "A");
        engine_.LayerList().AddLayer("B");
        engine_.LayerList().AddLayer("C");
    }
    std::string ActiveName() const {
        for (const auto& info : engine_.LayerList().LayerInfos())
            if (info.Id == engine_.LayerList().ActiveLayerId()) return info.Name;
        return {};
    }
    // Returns a copy, so tests must ask again after each action; an unknown id gives a default
    // LayerInfo.
    LayerInfo Info(uint64_t id) const {
        for (const auto& info : engine_.LayerList().LayerInfos())
            if (info.Id == id) return info;
        return {};
    }
    // Reads the active layer, so a vector layer must be active when this is called.
    std::vector<VectorShape> Shapes() const {
        return engine_.Vectors().GetLayerShapesDirect(engine_.LayerList().ActiveLayerId()).value();
    }

    Engine engine_;
    TemplatesDb templates_{{}};
};

TEST_F(AiActionApplierTest, LayersAreFoundByIndexOrExactName) {
    ThreeLayers();
    struct Case {
        const char* Text;
        const char* Expected;  // selected layer, or empty when not found
    };
    // Text that reads as an integer, even with blanks and a plus sign, is an index from the
    // bottom; 3 is past the end and -1 below it. Names must match in case, so "b" finds nothing.
    const Case cases[] = {{"1", "B"}, {" +2 ", "C"}, {"0", "A"}, {"3", ""}, {"-1", ""}, {"b", ""}, {"C", "C"}};
    for (const Case& c : cases) {
        // Starts each case from the bottom layer, so a selection left by the case before cannot
        // pass for this one's.
        engine_.LayerList().SetActiveLayer(engine_.LayerList().GetAllLayerIds()[0]);
        const std::string text = Apply(SelectLayer{c.Text});
        if (*c.Expected) {
            // The answer repeats the text untrimmed, so the second case expects ' +2 ' with its
            // blanks.
            EXPECT_EQ(text, "Selected layer '" + std::string(c.Text) + "'.");
            EXPECT_EQ(ActiveName(), c.Expected) << c.Text;
        } else {
            EXPECT_EQ(text, "Layer '" + std::string(c.Text) + "' not found.");
        }
    }
    // A layer named "2" is not reachable by name; of two equal names the lower wins.
    engine_.LayerList().AddLayer("2");
    engine_.LayerList().AddLayer("B");
    // The text is numeric, so it means index 2, which is C.
    EXPECT_EQ(A::FindLayerId(engine_, "2"), engine_.LayerList().GetAllLayerIds()[2]);
    EXPECT_EQ(A::FindLayerId(engine_, "B"), engine_.LayerList().GetAllLayerIds()[1]);
}

TEST_F(AiActionApplierTest, LayerEditsAnswerWithTheirTexts) {
    ThreeLayers();
    // The id stays valid through the renames below, where an index or name might not.
    const uint64_t b = engine_.LayerList().GetAllLayerIds()[1];
    // The answer repeats the requested 1.7, while the layer holds the value clamped to 1.
    EXPECT_EQ(Apply(SetLayerOpacity{"1", 1.7f}), "Set layer '1' opacity to 1.7.");
    EXPECT_EQ(Info(b).Opacity, 1.0f);
    // Only the text is rounded to two decimals; the layer keeps 0.333.
    EXPECT_EQ(Apply(SetLayerOpacity{"1", 0.333f}), "Set layer '1' opacity to 0.33.");
    EXPECT_FLOAT_EQ(Info(b).Opacity, 0.333f);
    // 0.125 is exact in binary, so this is a true tie and pins rounding away from zero;
    // half-to-even would print 0.12.
    EXPECT_EQ(Apply(SetLayerOpacity{"1", 0.125f}), "Set layer '1' opacity to 0.13.");
    // The spelling with a space is not recognised and yields Normal, though the answer still
    // repeats the requested name. The underscore form below is accepted.
    EXPECT_EQ(Apply(SetLayerBlendMode{"B", "Color Dodge"}), "Set layer 'B' blend mode to Color Dodge.");
    EXPECT_EQ(Info(b).BlendMode, BlendMode::Normal);
    Apply(SetLayerBlendMode{"B", "COLOR_DODGE"});
    EXPECT_EQ(Info(b).BlendMode, BlendMode::ColorDodge);
    EXPECT_EQ(Apply(ToggleLayerVisibility{"B"}), "Layer 'B' is now hidden.");
    EXPECT_FALSE(Info(b).Visible);
    EXPECT_EQ(Apply(ToggleLayerVisibility{"B"}), "Layer 'B' is now visible.");
    EXPECT_EQ(Apply(RenameLayer{"B", "Sky"}), "Renamed layer 'B' to 'Sky'.");
    EXPECT_EQ(Info(b).Name, "Sky");
    engine_.History().Undo();
    EXPECT_EQ(Info(b).Name, "B");
    EXPECT_EQ(Apply(RenameLayer{"9", "x"}), "Layer '9' not found; nothing renamed.");
    EXPECT_EQ(Apply(DeleteLayer{"9"}), "Layer '9' not found; nothing deleted.");
    EXPECT_EQ(Apply(DeleteLayer{"C"}), "Deleted layer 'C'.");
    EXPECT_EQ(engine_.LayerList().GetAllLayerIds().size(), 2u);

    const std::string created = Apply(CreateLayer{"Shapes", "VECTOR"});
    EXPECT_EQ(created,
              "Created VECTOR layer 'Shapes' (ID: " + std::to_string(engine_.LayerList().ActiveLayerId()) + ").");
    EXPECT_TRUE(Info(engine_.LayerList().ActiveLayerId()).IsVector);
    Apply(CreateLayer{"Paint", "pixel"});
    EXPECT_FALSE(Info(engine_.LayerList().ActiveLayerId()).IsVector);
}

TEST_F(AiActionApplierTest, ShapesAreMappedFromCanvasFractions) {
    Apply(CreateLayer{"v", "vector"});
    // X is scaled by 800 and Y by 600, giving corners (200, 300) and (600, 600). The radius 0.1
    // becomes 60, a fraction of 600 rather than 800.
    EXPECT_EQ(Apply(AddRect{0.25f, 0.5f, 0.75f, 1, "#00ff0080", "#112233", 3, 0.1f}),
              "Added rectangle from (0.25, 0.5) to (0.75, 1).");
    // Centre (400, 300) with radii 80 and 60 gives the box 320 to 480 by 240 to 360.
    EXPECT_EQ(Apply(AddEllipse{0.5f, 0.5f, 0.1f, 0.1f, "none", "#000000", 2}), "Added ellipse centered at (0.5, 0.5).");
    EXPECT_EQ(Apply(AddVectorPath{Points({{0, 0}, {0.5f, 0.5f}}), false, "none", "#000000", 2}),
              "Added vector path with 2 points.");
    const auto shapes = Shapes();
    ASSERT_EQ(shapes.size(), 3u);
    const auto& rect = std::get<RectShape>(shapes[0]);
    EXPECT_EQ((std::array<float, 4>{rect.X1, rect.Y1, rect.X2, rect.Y2}), (std::array<float, 4>{200, 300, 600, 600}));
    EXPECT_FLOAT_EQ(rect.Radius, 60);
    EXPECT_TRUE(rect.Fill);
    // The 80 alpha of the fill is dropped when adding a rectangle; SetShapeColor further down
    // keeps its 40.
    EXPECT_EQ(rect.FillColor, (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(rect.Color, (Rgba{0x11, 0x22, 0x33, 255}));
    const auto& ellipse = std::get<CircleShape>(shapes[1]);
    EXPECT_EQ((std::array<float, 4>{ellipse.X1, ellipse.Y1, ellipse.X2, ellipse.Y2}),
              (std::array<float, 4>{320, 240, 480, 360}));
    EXPECT_FALSE(ellipse.Fill);
    EXPECT_EQ(std::get<FreePathShape>(shapes[2]).Pts[1].X, 400);

    // A factor of 0 does not flatten the shape: the 400 wide rectangle ends up 4 wide, while its
    // height doubles from 300 to 600.
    EXPECT_EQ(Apply(ScaleShape{0, 0, 2}), "Scaled shape at index 0 by (0, 2).");
    const auto scaled = std::get<RectShape>(Shapes()[0]);
    EXPECT_FLOAT_EQ(scaled.X2 - scaled.X1, 4);
    EXPECT_FLOAT_EQ(scaled.Y2 - scaled.Y1, 600);
    EXPECT_EQ(Apply(MoveShape{1, 0.1f, 0}), "Moved shape at index 1 by (0.1, 0).");
    // 0.1 of the width is 80 pixels, so the left edge goes from 320 to 400.
    EXPECT_FLOAT_EQ(std::get<CircleShape>(Shapes()[1]).X1, 400);
    // A path cannot be moved through its box: the model is told so.
    EXPECT_EQ(Apply(MoveShape{2, 0.1f, 0}), "Shape at index 2 is a path; move not applied.");
    EXPECT_EQ(Apply(ScaleShape{7, 2, 2}), "Shape at index 7 not found.");
    EXPECT_EQ(Apply(SetShapeColor{1, "#ff0000", "#0000ff40"}), "Set color of shape at index 1.");
    EXPECT_EQ(std::get<CircleShape>(Shapes()[1]).FillColor, (Rgba{0, 0, 255, 0x40}));
    // A bad index throws here, unlike scaling or deleting, which answer with a sentence.
    EXPECT_THROW(Apply(SetShapeColor{5, "#ff0000", std::nullopt}), ArgumentOutOfRangeError);
    EXPECT_EQ(Apply(DeleteShape{9}), "Shape at index 9 not found.");
    EXPECT_EQ(Apply(DeleteShape{0}), "Deleted shape at index 0.");
    EXPECT_EQ(Shapes().size(), 2u);
}

TEST_F(AiActionApplierTest, RasterActionsPaintOnlyWhereTheyCan) {
    const uint64_t bg = engine_.LayerList().GetAllLayerIds()[0];
    // The corner at -0.1 is cut to the canvas edge. The text shows 0.999 as 1 through two-decimal
    // rounding, although the fill stops short of the last column.
    EXPECT_EQ(Apply(FillRasterRect{-0.1f, 0, 0.999f, 0.5f, "#ff000080"}),
              "Filled raster rectangle from (-0.1, 0) to (1, 0.5).");
    // Held by reference, so at() also sees the stroke painted later.
    const auto& pixels = engine_.GetDocument().GetLayerById(bg)->Pixels;
    const auto at = [&](int x, int y) {
        const size_t i = (static_cast<size_t>(y) * 800 + x) * 4;
        return Rgba{pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]};
    };
    // Half-transparent red over opaque white; the corners are cut to whole
    // pixels (799.2 -> 799, the right edge exclusive).
    EXPECT_GT(at(0, 10)[1], 100);
    // Alpha 80 is 128 of 255, which leaves green near 127; the range 100 to 160 allows for
    // blending differences.
    EXPECT_LT(at(0, 10)[1], 160);
    EXPECT_EQ(at(0, 10)[0], 255);
    EXPECT_EQ(at(798, 10), at(0, 10));
    EXPECT_EQ(at(799, 10), (Rgba{255, 255, 255, 255}));
    EXPECT_EQ(at(400, 599), (Rgba{255, 255, 255, 255}));

    // A stroke without points paints nothing yet still sets the brush colour and style.
    EXPECT_EQ(Apply(PaintStroke{Points({}), "#0000ff", "pen", 8, 1, 0.1f, 1}), "Painted stroke with 0 points.");
    EXPECT_EQ(engine_.BrushColor, (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(engine_.Painting().GetBrushTip().Style, BrushStyle::InkPen);
    EXPECT_EQ(Apply(PaintStroke{Points({{0.1f, 0.9f}, {0.9f, 0.9f}}), "#0000ff", "default", 10, 1, 0.1f, 1}),
              "Painted stroke with 2 points.");
    // The stroke runs along y = 540 from x = 80 to 720, so this pixel is at its middle, in the
    // half the red fill left white.
    EXPECT_EQ(at(400, 540)[2], 255);
    EXPECT_LT(at(400, 540)[0], 50);

    // Makes a vector layer active, so the same fill action is now refused.
    Apply(CreateLayer{"v", "vector"});
    EXPECT_EQ(Apply(FillRasterRect{0, 0, 1, 1, "#000000"}),
              "The active layer cannot take raster painting; nothing filled. Create or select a raster layer first.");

    // With no field given, the tip must read back as round, size 10 and spacing 0.25.
    EXPECT_EQ(Apply(SetBrush{}), "Brush configured.");
    EXPECT_EQ(engine_.Painting().GetBrushTip().Style, BrushStyle::Round);
    EXPECT_EQ(engine_.Painting().GetBrushTip().Size, 10);
    EXPECT_FLOAT_EQ(engine_.Painting().GetBrushTip().Spacing, 0.25f);
    EXPECT_EQ(Apply(SetForegroundColor{"#12345678"}), "Foreground color set to #12345678.");
    EXPECT_EQ(engine_.BrushColor, (Rgba{0x12, 0x34, 0x56, 0x78}));
}

TEST_F(AiActionApplierTest, AnswersWithoutTheEngine) {
    EXPECT_EQ(Apply(Finish{"  "}), "Finished.");
    EXPECT_EQ(Apply(Finish{"All done"}), "All done");
    EXPECT_EQ(Apply(Unknown{"explode"}), "Unsupported command: explode");
    EXPECT_EQ(Apply(Unknown{std::nullopt}), "Unsupported command: ");
    EXPECT_EQ(Apply(SelectTool{"brush"}), "Tool selection 'brush' is a UI concern and was not applied to the engine.");
    // Apply takes the record by address, so a named one is needed. Each null pointer must throw by
    // itself.
    const AiActionRecord finish = Finish{};
    EXPECT_THROW(A::Apply(nullptr, &finish), ArgumentNullError);
    EXPECT_THROW(A::Apply(&engine_, nullptr), ArgumentNullError);
}

TEST_F(AiActionApplierTest, TemplatesAreSearchedAndDrawn) {
    TemplatesDb::Catalogue list;
    for (int i = 0; i < 15; ++i) {
        auto def = std::make_shared<ShapeTemplateDef>();
        def->Name = "tree" + std::to_string(i);
        list.push_back(def);
    }
    auto house = std::make_shared<ShapeTemplateDef>();
    house->Name = "house";
    // One triangle per kind of fill: a colour, "none" and empty. All three count as drawable.
    for (const char* fill : {"#ff0000", "none", ""}) {
        ComponentDef c;
        c.Type = "path";
        // Template coordinates are text, not numbers.
        c.Pts = {{"0", "0"}, {"1", "0"}, {"0.5", "1"}};
        c.Fill = fill;
        c.Closed = true;
        house->Components.push_back(c);
    }
    list.push_back(house);
    templates_ = TemplatesDb(list);

    const std::string trees = Apply(SearchTemplatesDb{"TREE"});
    EXPECT_TRUE(trees.starts_with("Templates matching 'TREE': tree0, tree1, "));
    // Twelve names are listed, tree0 to tree11, then an ellipsis and the full count of 15.
    EXPECT_TRUE(trees.ends_with("tree11, \u2026 (15 total)."));
    EXPECT_EQ(Apply(SearchTemplatesDb{"boat"}), "No templates found for 'boat'.");

    // Counted first to show that an unknown template and one without components add no layer.
    const size_t layers = engine_.LayerList().GetAllLayerIds().size();
    EXPECT_EQ(Apply(DrawTemplate{.Template = "nope"}), "Template 'nope' not found.");
    EXPECT_EQ(Apply(DrawTemplate{.Template = "tree3"}), "Template 'tree3' produced no drawable components.");
    EXPECT_EQ(engine_.LayerList().GetAllLayerIds().size(), layers);

    DrawTemplate draw;
    draw.Template = "house";
    draw.Scale = 0.5f;
    EXPECT_EQ(Apply(draw), "Drew template 'house' with 3 component(s).");
    EXPECT_EQ(ActiveName(), "Template house");
    const auto shapes = Shapes();
    ASSERT_EQ(shapes.size(), 3u);
    const auto& first = std::get<FreePathShape>(shapes[0]);
    // (px - 0.5) * s * W + cx: the unit square spans the middle half.
    EXPECT_FLOAT_EQ(first.Pts[0].X, 200);
    // With scale 0.5 around the centre: (0 - 0.5) * 0.5 * 600 + 300 = 150, and a Y of 1 gives 450.
    EXPECT_FLOAT_EQ(first.Pts[0].Y, 150);
    EXPECT_FLOAT_EQ(first.Pts[2].Y, 450);
    EXPECT_TRUE(first.Fill);
    EXPECT_FALSE(std::get<FreePathShape>(shapes[1]).Fill);
}

TEST(AiColourTest, HexAndNameTables) {
    struct Case {
        const char* Text;
        Rgba Colour;
    };
    // Leading # signs are skipped and the rest is read in pairs. A lone or unreadable pair gives
    // 0, a missing alpha 255, and digits past the fourth pair are ignored. "#fff" is ff and a lone
    // f, hence 255, 0, 0; "FF 08 0" splits into "FF", " 0", "8 " and a lone "0", hence 255, 0, 8.
    const Case cases[] = {{"#ff8000", {255, 128, 0, 255}}, {"ff800040", {255, 128, 0, 64}},  {"#fff", {255, 0, 0, 255}},
                          {"red", {0, 0, 0, 255}},         {"##00ff00", {0, 255, 0, 255}},   {"none", {0, 0, 0, 255}},
                          {"#FF 08 0", {255, 0, 8, 255}},  {"#00ff00ff99", {0, 255, 0, 255}}};
    for (const Case& c : cases) EXPECT_EQ(A::HexToRgba(c.Text), c.Colour) << c.Text;

    EXPECT_EQ(A::ParseBlendMode("Multiply"), BlendMode::Multiply);
    EXPECT_EQ(A::ParseBlendMode("linear_light"), BlendMode::LinearLight);
    EXPECT_EQ(A::ParseBlendMode("passthrough"), BlendMode::Normal);
    EXPECT_EQ(A::ParseBrushStyle("pen"), BrushStyle::InkPen);
    // "pen" is the accepted word for InkPen; "ink" is unknown and falls back to Round.
    EXPECT_EQ(A::ParseBrushStyle("ink"), BrushStyle::Round);
    EXPECT_EQ(A::ParseBrushStyle("WATERCOLOR"), BrushStyle::Watercolor);
    EXPECT_EQ(A::ParseBrushStyle("star"), BrushStyle::Round);
    // As a float this is slightly below 0.005, about 0.00499999989, yet it must still print as
    // 0.01.
    EXPECT_EQ(A::FormatNumber(0.005f), "0.01");
    EXPECT_EQ(A::FormatNumber(-2.0f), "-2");
}

}  // namespace
}  // namespace zamo
