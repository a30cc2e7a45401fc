/*
 * Runs single script lines through ParseSingleLine and checks the actions returned, the failure
 * message, or the state left behind. The parser state is passed by reference, so settings such as
 * colour, size and variables made by one line affect the lines parsed after it. The table tests
 * take a fresh state per case to keep cases apart, while the state tests reuse one on purpose.
 * Canvas coordinates are divided by 800 and 600, so the expected points lie between 0 and 1.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script/ScriptParseException.h"
#include "script/ScriptParser.h"

namespace zamo {
namespace {

using Actions = std::vector<ScriptAction>;

Actions Parse(ScriptParserState& state, const std::string& line) {
    return ScriptParser::ParseSingleLine(state, line, 3, 800, 600);
}

// Returns a marker text when nothing is thrown, so a missing failure shows up as a plain mismatch
// of strings. The variable x is 4, as in the table of valid lines.
std::string FailureOf(const std::string& line) {
    ScriptParserState state;
    state.Variables["x"] = 4;
    try {
        Parse(state, line);
    } catch (const ScriptParseException& e) {
        return e.Message();
    }
    return "no failure";
}

// The fixed values and defaults are those of a fresh state: black, round, size 20, opacity 1,
// spacing 0.1, hardness 0.8. Changing a default in the state breaks the cases built with this
// helper.
PaintStrokeAction Stroke(std::vector<ScriptPoint> points, float opacity = 1, float spacing = 0.1f) {
    return {std::move(points), "#000000", "round", 20, opacity, spacing, 0.8f};
}
// An empty optional means the action leaves that brush setting alone, so a command that sets one
// value must fill only that one.
SetBrushAction Brush(std::optional<std::string> style, std::optional<float> size, std::optional<float> opacity,
                     std::optional<float> spacing, std::optional<float> hardness) {
    return {std::move(style), size, opacity, spacing, hardness};
}

TEST(ScriptLinesTest, EachCommandGivesItsActions) {
    const std::nullopt_t none = std::nullopt;
    // Out-of-range values are pulled in, not refused: size -5 becomes 1 and opacity 2 becomes 1.
    // Flow sets the spacing inversely, with 0.5 giving 0.4, flow 0 giving 2 without a division
    // failure, and flow 5 giving 0.1. The draw point 900,-10 is clamped to 1,0. A rect keeps its
    // corners in the order written. Scatter with count 0 still returns a stroke, but one without
    // points.
    const struct {
        std::string Line;
        Actions Expected;
    } cases[] = {
        {"layer Far   Mountains", {CreateLayerAction{"Far Mountains", "raster"}}},
        {"LAYER Sky # far", {CreateLayerAction{"Sky # far", "raster"}}},
        {"vector_layer Shapes", {CreateLayerAction{"Shapes", "vector"}}},
        {"select_layer 1", {SelectLayerAction{"1"}}},
        {"layer_opacity 0.5", {SetLayerOpacityAction{"", 0.5f}}},
        {"layer_opacity", {SetLayerOpacityAction{"", 1.0f}}},
        {"blend Soft_Light", {SetLayerBlendModeAction{"", "soft_light"}}},
        {"brush Oil", {Brush("Oil", none, none, none, none)}},
        {"color #ff8800", {SetForegroundColorAction{"#ff8800"}}},
        {"size 30", {Brush(none, 30.0f, none, none, none)}},
        {"size", {Brush(none, 20.0f, none, none, none)}},
        {"size -5", {Brush(none, 1.0f, none, none, none)}},
        {"opacity 2", {Brush(none, none, 1.0f, none, none)}},
        {"hardness $x/8", {Brush(none, none, none, none, 0.5f)}},
        {"flow 0.5", {Brush(none, none, none, 0.4f, none)}},
        {"flow", {Brush(none, none, none, 0.4f, none)}},
        {"flow 0", {Brush(none, none, none, 2.0f, none)}},
        {"flow 0.05", {Brush(none, none, none, 2.0f, none)}},
        {"flow 5", {Brush(none, none, none, 0.1f, none)}},
        {"pressure 0.5", {}},
        {"wiggle 4", {}},
        {"var $y 5", {}},
        {"draw 0,0 400,300 900,-10", {Stroke({{0, 0}, {0.5f, 0.5f}, {1, 0}})}},
        {"line 0,0 $x*100,600", {Stroke({{0, 0}, {0.5f, 1}})}},
        {"rect 400,300 0,0", {FillRasterRectAction{0.5f, 0.5f, 0, 0, "#000000"}}},
        {"fill 0,0 800,600", {FillRasterRectAction{0, 0, 1, 1, "#000000"}}},
        {"circle 400,300 50", {Stroke({{0.5f, 0.5f}, {0.5001f, 0.5f}}, 1, 0.01f)}},
        {"triangle 0,0 800,0 400,600",
         {AddVectorPathAction{{{0, 0}, {1, 0}, {0.5f, 1}}, true, "#000000", "#000000", 1}}},
        {"set size=30 opacity=0.5", {Brush(none, 30.0f, none, none, none), Brush(none, none, 0.5f, none, none)}},
        {"set Color=#FFFFFF STYLE=Pen", {SetForegroundColorAction{"#FFFFFF"}, Brush("Pen", none, none, none, none)}},
        {"set", {}},
        {"gradient 0,0 0,600 #000000 #FFFFFF 2",
         {FillRasterRectAction{0, 0, 1, 0.5f, "#3F3F3FFF"}, FillRasterRectAction{0, 0.5f, 1, 1, "#BFBFBFFF"}}},
        {"gradient 0,0 800,0 #000000 #FFFFFF [0]", {}},
        {"scatter 0 100,400", {PaintStrokeAction{{}, "#000000", "round", 12, 1, 999, 0.8f}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Line);
        // A new state per case keeps a size or colour set by one line from leaking into the next.
        // With x at 4, "$x/8" is 0.5 and "$x*100" is 400, half the canvas width.
        ScriptParserState state;
        state.Variables["x"] = 4;
        EXPECT_EQ(Parse(state, c.Line), c.Expected);
    }
}

TEST(ScriptLinesTest, EachMisuseFailsWithItsMessage) {
    // Words are split at spaces only, so a line with tabs is taken as one unknown command. "draw
    // 10, 20,30" breaks at the space: the point "10," has nothing after its comma, which is column
    // 9. Line, rect and gradient instead report such a split as invalid coordinates, without a
    // column. Counts are refused above 100000, so one short line cannot ask for two billion items.
    const struct {
        std::string Line;
        std::string Message;
    } cases[] = {
        {"paint 1,2", "Line 3: unknown command 'paint'"},
        {"draw\t0,0\t1,1", "Line 3: unknown command 'draw\t0,0\t1,1'"},
        {"layer", "Line 3: layer name missing"},
        {"select_layer", "Line 3: layer name missing"},
        {"vector_layer", "Line 3: vector layer name missing"},
        {"blend", "Line 3: blend mode missing"},
        {"brush", "Line 3: brush style missing"},
        {"color", "Line 3: color hex missing"},
        {"set size", "Line 3: set syntax: key=value"},
        {"set =1", "Line 3: set syntax: key=value"},
        {"set size=", "Line 3: set syntax: key=value"},
        {"set Foo=1", "Line 3: unknown set key 'Foo'"},
        {"draw 10", "Line 3: invalid point 10"},
        {"draw 10,10", "Line 3: draw needs at least 2 points"},
        {"draw 10, 20,30", "Line 3, column 9: empty expression"},
        {"draw $q,1 2,2", "Line 3, column 6: undefined variable 'q'"},
        {"line 10,10", "Line 3: line expects x1,y1 x2,y2"},
        {"line 10, 20", "Line 3: invalid line coordinates"},
        {"rect 1,1", "Line 3: rect expects x1,y1 x2,y2"},
        {"fill 1,1 2", "Line 3: invalid rect coordinates"},
        {"rect 10, 20", "Line 3: invalid rect coordinates"},
        {"gradient 0, 600 #000000 #ffffff 8", "Line 3: invalid gradient coordinates"},
        {"circle", "Line 3: circle expects cx,cy"},
        {"circle 1,2,3", "Line 3: invalid circle center"},
        {"triangle 0,0 1,1", "Line 3: triangle expects x1,y1 x2,y2 x3,y3"},
        {"triangle 0,0 1 2,2", "Line 3: invalid triangle point 1"},
        {"bezier 0,0 1,1 2,2 3,3", "Line 3: bezier expects x1,y1 cx1,cy1 cx2,cy2 x2,y2 [steps]"},
        {"curve 0,0 1 2,2 3,3 8", "Line 3: invalid bezier point 1"},
        {"scatter 5", "Line 3: scatter expects count x,y w,h [size]"},
        {"scatter 5 100", "Line 3: scatter expects count x,y w,h [size]"},
        {"scatter -1 0,0", "Line 3: count must not be negative"},
        {"scatter 2000000000 0,0", "Line 3: count exceeds the limit of 100000"},
        {"gradient 0,0 1,1 #000000 8", "Line 3: gradient expects x1,y1 x2,y2 hex1 hex2 [hex3..] N"},
        {"gradient 0 1,1 #000000 #ffffff 8", "Line 3: invalid gradient coordinates"},
        {"gradient 0,0 1,1 #000000 #ffffff -2", "Line 3: count must not be negative"},
        {"gradient 0,0 1,1 #000000 #ffffff 2000000000", "Line 3: count exceeds the limit of 100000"},
        {"gradient 0,0 1,1 #12345 #ffffff 2", "Line 3: invalid hex color '12345'"},
        {"gradient 0,0 1,1 #GG0000 #ffffff 2", "Line 3: invalid hex color digits"},
        {"bezier 0,0 1,1 2,2 3,3 2000000000", "Line 3: count exceeds the limit of 100000"},
        {"var x", "Line 3: var requires name value"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Line);
        EXPECT_EQ(FailureOf(c.Line), c.Message);
    }
}

TEST(ScriptLinesTest, StateCarriesIntoLaterLines) {
    ScriptParserState state;
    // Only the first word after the name is the value, so "1 + 2" stores 1. An expression must be
    // written without spaces here.
    Parse(state, "var x 1 + 2");
    EXPECT_EQ(state.Variables.at("x"), 1.0f);
    Parse(state, "color #FF0000");
    Parse(state, "brush Oil");
    // One set line changes several settings. Here pressure 0.5 scales the default opacity 1, which
    // is why the stroke drawn below has opacity 0.5.
    Parse(state, "set size=7 hardness=0.3 pressure=0.5");
    // The layer's opacity leaves the brush's alone.
    Parse(state, "layer_opacity 0.2");
    EXPECT_EQ(Parse(state, "draw 0,0 800,600"),
              (Actions{PaintStrokeAction{{{0, 0}, {1, 1}}, "#FF0000", "Oil", 7, 0.5f, 0.1f, 0.3f}}));
    // Wiggle moves scatter points only, and never beyond the canvas diagonal.
    Parse(state, "wiggle 5000");
    // The diagonal of an 800 by 600 canvas is 1000, so 5000 is cut to that; a negative amount
    // becomes 0.
    EXPECT_EQ(state.Wiggle, 1000.0f);
    Parse(state, "wiggle -3");
    EXPECT_EQ(state.Wiggle, 0.0f);
    // Without an argument the command sets 8, and a size of 0 is raised to 1. The key scatter_sz
    // in a set line writes the same field.
    Parse(state, "scatter_size");
    EXPECT_EQ(state.ScatterSize, 8.0f);
    Parse(state, "set scatter_sz=0");
    EXPECT_EQ(state.ScatterSize, 1.0f);
}

TEST(ScriptLinesTest, PressureRampSplitsStrokesAndCurvesSampleTheirSteps) {
    ScriptParserState state;
    Parse(state, "pressure_start 1");
    Parse(state, "pressure_end 0");
    Parse(state, "opacity 0.8");
    // Five points make four segments, and each takes the factor at its start: 1, 0.75, 0.5 and
    // 0.25. Times the opacity 0.8 that gives 0.8, 0.6, 0.4 and 0.2, so the end factor 0 itself is
    // not reached.
    const Actions ramp = Parse(state, "draw 0,0 200,0 400,0 600,0 800,0");
    ASSERT_EQ(ramp.size(), 4u);
    const float expected[] = {0.8f, 0.6f, 0.4f, 0.2f};
    for (size_t i = 0; i < ramp.size(); ++i) {
        const auto& stroke = std::get<PaintStrokeAction>(ramp[i]);
        EXPECT_EQ(stroke.Points.size(), 2u);
        EXPECT_NEAR(stroke.Opacity, expected[i], 1e-6f);
    }
    // A second state is needed because the first still holds the pressure ramp, which would split
    // the curve into several strokes.
    ScriptParserState flat;
    // At least four steps, written bare or in brackets.
    const Actions curve = Parse(flat, "bezier 0,0 0,600 800,600 800,0 [2]");
    ASSERT_EQ(curve.size(), 1u);
    const auto& samples = std::get<PaintStrokeAction>(curve[0]).Points;
    // The requested 2 steps are raised to 4, which makes five samples.
    ASSERT_EQ(samples.size(), 5u);
    EXPECT_EQ(samples.front(), (ScriptPoint{0, 0}));
    EXPECT_EQ(samples.back(), (ScriptPoint{1, 0}));
    // At the middle of the curve the weights are 1, 3, 3 and 1 eighths, so x = (3 + 1) / 8 = 0.5
    // and y = (3 + 3) / 8 = 0.75.
    EXPECT_EQ(samples[2], (ScriptPoint{0.5f, 0.75f}));
}

// The box and dab size forms of scatter, seen through the second point
// (the first is the box's corner) and the dab size.
TEST(ScriptLinesTest, ScatterReadsItsBoxAndSizeForms) {
    // Without a box the width is 200 and the height 100, and without a size the dab is 12. The box
    // may be written as two words, as one pair or in brackets. A width alone keeps the height of
    // 100, as the last case shows. The second point is 0.618034 of the width and 0.7 * 0.381966 of
    // the height away from the corner.
    const struct {
        std::string Line;
        ScriptPoint Second;
        float Size;
    } cases[] = {
        {"scatter 2 100,400", {(100 + 0.618034f * 200) / 800, (400 + 0.7f * 0.381966f * 100) / 600}, 12},
        {"scatter 2 100,400 600 160 6", {470.82f / 800, 442.78f / 600}, 6},
        {"scatter 2 100,400 600,160 [12]", {470.82f / 800, 442.78f / 600}, 12},
        {"scatter 2 100,400 [600] [160]", {470.82f / 800, 442.78f / 600}, 12},
        {"scatter 2 100,400 600", {470.82f / 800, (400 + 0.7f * 0.381966f * 100) / 600}, 12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Line);
        ScriptParserState state;
        const Actions actions = Parse(state, c.Line);
        ASSERT_EQ(actions.size(), 1u);
        const auto& stroke = std::get<PaintStrokeAction>(actions[0]);
        ASSERT_EQ(stroke.Points.size(), 2u);
        EXPECT_NEAR(stroke.Points[0].X, 0.125f, 1e-6f);
        EXPECT_NEAR(stroke.Points[0].Y, 400.0f / 600, 1e-6f);
        EXPECT_NEAR(stroke.Points[1].X, c.Second.X, 2e-5f);
        EXPECT_NEAR(stroke.Points[1].Y, c.Second.Y, 2e-5f);
        EXPECT_EQ(stroke.Size, c.Size);
        // Scatter strokes carry their own spacing of 999 and do not take the state's 0.1.
        EXPECT_EQ(stroke.Spacing, 999.0f);
    }
}

}  // namespace
}  // namespace zamo
