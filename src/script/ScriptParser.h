#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "script/ScriptAction.h"
#include "script/ScriptParserState.h"

// The script language: expressions, single lines, whole programs and the
// pure generators the drawing commands share. Arithmetic is 32-bit float in
// the order written, so a script and a canvas size always give the same
// actions. Every failure is a ScriptParseException.

namespace zamo::ScriptParser {

using Variables = std::map<std::string, float, std::less<>>;

// ---- Expressions ----

// Numbers, $name and $[name] variables, + - * / and parentheses; unary
// minus binds tighter than * and /. Non-finite results are refused.
float EvalExpr(std::string_view expression, const Variables& variables);

// ---- Lines and programs ----

// The actions of one line (not a comment, not a repeat block); changes the
// state. The line number, and for a bad expression the column (counted from
// firstColumn, the column where line starts in the script), appear only in
// messages: "Line N: ..." or "Line N, column C: ...".
std::vector<ScriptAction> ParseSingleLine(ScriptParserState& state, std::string_view line, int32_t lineNumber,
                                          float canvasWidth, float canvasHeight, int32_t firstColumn = 1);

// The actions and, for each, the line that produced it (0 for the final
// summary).
struct ParsedScript {
    std::vector<ScriptAction> Actions;
    std::vector<int32_t> Lines;
};
ParsedScript ParseProgram(std::string_view script, float canvasWidth, float canvasHeight);
std::vector<ScriptAction> ParseDslScript(std::string_view script, float canvasWidth, float canvasHeight);

// The number after "Line " of a message ("Line N: ..." or "Line N, column C: ..."), if any.
std::optional<int32_t> ParseErrorLine(std::string_view message);
// A hint for a parse error message, if one applies.
std::optional<std::string> SuggestFix(std::string_view message);

// ---- Generators ----

std::vector<ScriptAction> BuildStrokes(std::span<const ScriptPoint> points, const ScriptParserState& state);
std::vector<ScriptPoint> BezierSample(ScriptPoint p0, ScriptPoint p1, ScriptPoint p2, ScriptPoint p3, int32_t steps);
// Deterministic points in a box, in pixels; the first is the top-left corner.
std::vector<ScriptPoint> PseudoScatter(int32_t count, float left, float top, float width, float height);
ScriptPoint WigglePoint(uint64_t seed, float x, float y, float amount);
void ApplyWiggle(std::vector<ScriptPoint>& points, float amount, float canvasWidth, float canvasHeight);
struct RgbComponents {
    float R = 0;
    float G = 0;
    float B = 0;
};
RgbComponents HexToRgbaComponents(std::string_view hex);
std::string InterpolateHex(std::string_view a, std::string_view b, float fraction);
std::vector<ScriptAction> GradientBands(ScriptPoint start, ScriptPoint end, std::span<const std::string> stops,
                                        int32_t bands, float opacity, float canvasWidth, float canvasHeight);

}  // namespace zamo::ScriptParser
