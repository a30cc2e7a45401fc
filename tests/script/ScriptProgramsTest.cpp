/*
 * Parses whole scripts and checks what single lines cannot show: line ends, line numbers, repeat
 * blocks, limits on total work, and the hints offered for error messages. A script that parses
 * ends with a finish action, while a failure throws a message naming its line. The helpers here
 * wrap ParseDslScript for an 800 by 600 canvas. Both ParseErrorLine and SuggestFix read the
 * message text, so they depend on the wording the parser produces.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script/ScriptParseException.h"
#include "script/ScriptParser.h"

namespace zamo {
namespace {

using Actions = std::vector<ScriptAction>;

Actions Parse(const std::string& script) { return ScriptParser::ParseDslScript(script, 800, 600); }

// The marker returned when nothing is thrown makes a missing failure appear as a text mismatch.
std::string FailureOf(const std::string& script) {
    try {
        Parse(script);
    } catch (const ScriptParseException& e) {
        return e.Message();
    }
    return "no failure";
}

// The closing action of a successful script, present even when the script is empty.
const ScriptAction Finish = FinishAction{"Script executed successfully"};

// Gives the start x of the strokes in canvas units and skips other actions. It reads the first
// point unchecked, so do not use it on scripts that may yield a stroke without points, such as
// "scatter 0".
std::vector<float> StrokeXs(const Actions& actions) {
    std::vector<float> xs;
    for (const auto& action : actions)
        if (const auto* stroke = std::get_if<PaintStrokeAction>(&action)) xs.push_back(stroke->Points[0].X * 800);
    return xs;
}

TEST(ScriptProgramsTest, SkipsBlankAndCommentLinesAndEndsWithTheSummary) {
    EXPECT_EQ(Parse(""), Actions{Finish});
    EXPECT_EQ(Parse("# one\n\n   # indented\r\n\t"), Actions{Finish});
    // A layer name takes the rest of the line, '#' included, while size reads its value and
    // ignores what follows.
    EXPECT_EQ(Parse("layer Sky # far\nsize 20 # big"),
              (Actions{CreateLayerAction{"Sky # far", "raster"},
                       SetBrushAction{std::nullopt, 20.0f, std::nullopt, std::nullopt, std::nullopt}, Finish}));
}

TEST(ScriptProgramsTest, LineNumbersCountEveryLineUnderEachLineEnd) {
    for (const std::string end : {"\n", "\r\n", "\r"}) {
        SCOPED_TRACE(testing::PrintToString(end));
        EXPECT_EQ(FailureOf("# title" + end + end + "layer Sky" + end + "draw 1,1"),
                  "Line 4: draw needs at least 2 points");
    }
    const ScriptParser::ParsedScript parsed = ScriptParser::ParseProgram("layer A\n\nline 0,0 1,1\n", 800, 600);
    // Lines runs parallel to the actions and holds the source line of each. The closing finish
    // action comes from no line and gets 0.
    EXPECT_EQ(parsed.Lines, (std::vector<int32_t>{1, 3, 0}));
}

TEST(ScriptProgramsTest, RepeatBlocksRunTheirBodyOnACopyOfTheState) {
    // In the body $i counts from 0 and $n is the repeat count, so the strokes start at 0, 10 and
    // 20 and end at y = 3 * 10 = 30.
    const Actions actions = Parse(
        "color #00FF00\nvar k 3\nrepeat $k {\n  # body\n  draw $i*10,0 $i*10,$n*10\n  color #FF0000\n  var t 1\n}\n"
        "line 0,0 1,1");
    EXPECT_EQ(StrokeXs(actions), (std::vector<float>{0, 10, 20, 0}));
    // Action 0 is the first colour; each pass then adds a stroke and a colour, as var adds no
    // action. Strokes therefore sit at 1, 3 and 5, and the final line at 7. All three are green
    // although the body sets red, so each pass starts from a new copy of the state.
    for (size_t i : {1, 3, 5}) {
        const auto& stroke = std::get<PaintStrokeAction>(actions[i]);
        EXPECT_EQ(stroke.Points[1].Y, 30.0f / 600);
        EXPECT_EQ(stroke.Color, "#00FF00");
    }
    // The colour set in the body stays inside it.
    EXPECT_EQ(std::get<PaintStrokeAction>(actions[7]).Color, "#00FF00");
    // A variable set in the body is gone after the block, just like the colour.
    EXPECT_EQ(FailureOf("repeat 1 {\nvar t 1\n}\nsize $t"), "Line 4, column 6: undefined variable 't'");
    // A count of zero or less skips the body without an error, and parsing goes on after the
    // block.
    for (const std::string count : {"0", "-2"}) {
        EXPECT_EQ(Parse("repeat " + count + " {\ndraw 0,0 1,1\n}\nlayer A"),
                  (Actions{CreateLayerAction{"A", "raster"}, Finish}));
    }
    // The text after "{" is ignored: the block runs on to the next "}".
    EXPECT_EQ(StrokeXs(Parse("repeat 2 { }\ndraw 0,0 1,1\n}")), (std::vector<float>{0, 0}));
}

TEST(ScriptProgramsTest, ProgramFailuresNameTheirLine) {
    const struct {
        std::string Script;
        std::string Message;
    } cases[] = {
        {"layer A\nrepeat 3\ndraw 0,0 1,1", "Line 2: repeat without { block not supported; use repeat N { ... }"},
        {"\nrepeat 3 {\ndraw 0,0 1,1", "Line 2: repeat without { block not supported; use repeat N { ... }"},
        {"Repeat 3 {\n}", "Line 1: unknown command 'Repeat'"},
        {"repeat 2 {\nrepeat 2 {\n}\n}", "Line 2: repeat blocks do not nest: end this block before the next repeat"},
        {"repeat 0 {\n# inner\n  repeat 3 {\ndraw 0,0 1,1\n}\n}",
         "Line 3: repeat blocks do not nest: end this block before the next repeat"},
        {"}", "Line 1: unknown command '}'"},
        {"repeat $k {\n}", "Line 1: repeat count: undefined variable 'k'"},
        {"repeat 2 {\n\nsize 1\ndraw 1,1\n}", "Line 4: draw needs at least 2 points"},
        {"repeat 2000000000 {\n}", "Line 1: repeat count exceeds the limit of 100000"},
        {"repeat 100000 {\nvar a 1\nvar b 1\nvar c 1\nvar d 1\nvar e 1\nvar f 1\nvar g 1\nvar h 1\nvar i 1\nvar j 1\n"
         "var k 1\n}",
         "Line 3: script exceeds the limit of 1000000 steps"},
        {"repeat 100000 {\nscatter 100 0,0\n}", "Line 2: script exceeds the limit of 200000 actions or 4000000 points"},
        // A bad expression names its line and the column it starts at, the
        // indent counted, also inside a block.
        {"layer A\n  opacity 0.5+", "Line 2, column 11: unexpected end of expression"},
        {"repeat 2 {\n\tcircle 10,(4 ring\n}", "Line 2, column 12: missing closing parenthesis"},
        {"size 2*@", "Line 1, column 6: unexpected character '@' in expression"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Script.substr(0, 30));
        EXPECT_EQ(FailureOf(c.Script), c.Message);
    }
}

TEST(ScriptProgramsTest, RefusesAHugeLineOfPoints) {
    // At four bytes per point, 512 KiB hold about 131,000 points, which is accepted once.
    // Repeated, the total passes 4,000,000 points in the 31st pass.
    std::string line = "draw";
    while (line.size() < 512 * 1024) line += " 1,1";
    EXPECT_NO_THROW(Parse(line));
    line = "repeat 100000 {\n" + line + "\n}";
    // The prefix stops inside 200000, which is enough to tell this limit from the one of 1000000
    // steps.
    EXPECT_EQ(FailureOf(line).substr(0, 40), "Line 2: script exceeds the limit of 2000");
}

TEST(ScriptProgramsTest, ErrorLinesAndHints) {
    using ScriptParser::ParseErrorLine;
    EXPECT_EQ(ParseErrorLine("Line 12: draw needs at least 2 points"), 12);
    EXPECT_EQ(ParseErrorLine("Line  +7 : x"), 7);
    EXPECT_EQ(ParseErrorLine("Line 4, column 6: undefined variable 't'"), 4);
    EXPECT_EQ(ParseErrorLine("undefined variable 'x'"), std::nullopt);
    EXPECT_EQ(ParseErrorLine("Line abc: x"), std::nullopt);
    EXPECT_EQ(ParseErrorLine("Line 12"), std::nullopt);

    // A hint is found whether or not a line number precedes the message, and different messages
    // can share one. A message without a fitting hint gives nullopt. Rewording a parser message
    // can silently lose its hint, so keep these texts in step with the messages expected in the
    // other script tests.
    const struct {
        std::string Message;
        std::optional<std::string> Hint;
    } hints[] = {
        {"Line 1: gradient expects x1,y1 x2,y2 hex1 hex2 [hex3..] N",
         "gradient x1,y1 x2,y2 #hex1 #hex2 N  \xE2\x80\x94 e.g. gradient 0,0 800,600 #87CEEB #FFD700 30"},
        {"unexpected character 's' in expression",
         "Only numbers, $vars and +-*/ are valid in expressions. Remove keywords like 'steps'."},
        {"Line 1: scatter expects count x,y w,h [size]",
         "scatter N x,y w,h  \xE2\x80\x94 e.g. scatter 20 100,400 600,160"},
        {"Line 1: bezier expects x1,y1 cx1,cy1 cx2,cy2 x2,y2 [steps]",
         "bezier x1,y1 cx1,cy1 cx2,cy2 x2,y2 [steps]  \xE2\x80\x94 4 control points"},
        {"Line 1: draw needs at least 2 points",
         "draw x1,y1 x2,y2 ...  \xE2\x80\x94 provide at least 2 coordinate pairs"},
        {"Line 1: invalid line coordinates",
         "Coordinates must be comma-separated without spaces: 100,200 not '100, 200'"},
        {"Line 1: invalid point 5", "Coordinates must be comma-separated without spaces: 100,200 not '100, 200'"},
        {"Line 1: set syntax: key=value",
         "set key=value key=value  \xE2\x80\x94 e.g. set brush=oil size=30 opacity=0.8"},
        {"Line 1: unknown command 'x'",
         "Valid commands: layer, brush, color, size, opacity, hardness, flow, draw, line, rect, fill, circle, "
         "triangle, "
         "bezier, scatter, gradient, set, var, repeat, pressure, wiggle, blend"},
        {"Line 1: repeat without { block not supported; use repeat N { ... }",
         "repeat N {\n  draw ...\n}  \xE2\x80\x94 braces are required"},
        {"Line 1: repeat count: undefined variable 'k'",
         "Declare variables with: var name value  \xE2\x80\x94 then reference as $name"},
        {"Line 1: layer name missing", "This command requires an argument. Example: layer Sky  /  brush watercolor"},
        {"Line 1: brush style missing", "This command requires an argument. Example: layer Sky  /  brush watercolor"},
        {"Line 1: invalid circle center", std::nullopt},
    };
    for (const auto& c : hints) {
        SCOPED_TRACE(c.Message);
        EXPECT_EQ(ScriptParser::SuggestFix(c.Message), c.Hint);
    }
}

}  // namespace
}  // namespace zamo
