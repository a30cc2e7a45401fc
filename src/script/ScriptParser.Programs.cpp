/*
 * Turns a whole script into a flat list of actions, with the source line of each in a parallel
 * list. The text gets uniform line ends and is cut into numbered lines; plain lines go to
 * ParseLine, while a repeat head hands its block to Repeat, which feeds the body through the same
 * ParseLine once per pass. The step, action and point totals therefore measure the script as it
 * runs, not as it is written. ParseErrorLine and SuggestFix work back from the wording of error
 * messages, so a message and the text they look for must change together.
 */
#include <algorithm>
#include <charconv>
#include <string>
#include <vector>

#include "core/Unicode.h"
#include "script/ScriptLimits.h"
#include "script/ScriptParseException.h"
#include "script/ScriptParser.h"
#include "script/ScriptText.h"

namespace zamo::ScriptParser {

namespace {

// Text is a view into the normalised string held by Parse, so a line must not outlive that call.
struct NumberedLine {
    int32_t Number = 0;
    std::string_view Text;
};

// A "\r\n" pair and a lone "\r" each become one "\n": "a\r\nb\rc" ends up as three lines, numbered
// 1 to 3.
std::string NormaliseLineEnds(std::string_view script) {
    std::string text;
    text.reserve(script.size());
    for (size_t i = 0; i < script.size(); ++i) {
        if (script[i] == '\r') {
            text += '\n';
            // Steps over the second half of the pair; otherwise it would add an empty line and
            // shift every later line number.
            if (i + 1 < script.size() && script[i + 1] == '\n') ++i;
        } else {
            text += script[i];
        }
    }
    return text;
}

// Expects trimmed text, since an indented "#" is not the first character otherwise. Skipped lines
// never reach ParseLine and so cost no step.
bool IsSkipped(std::string_view trimmed) { return trimmed.empty() || trimmed.front() == '#'; }

// SuggestFix finds its hint through the words "repeat without" in this message.
std::string RepeatWithoutBlock(int32_t line) {
    return "Line " + std::to_string(line) + ": repeat without { block not supported; use repeat N { ... }";
}

// Actions of other kinds count as 0 points and are held back by the action limit alone.
size_t PointCount(const ScriptAction& action) {
    if (const auto* stroke = std::get_if<PaintStrokeAction>(&action)) return stroke->Points.size();
    if (const auto* path = std::get_if<AddVectorPathAction>(&action)) return path->Points.size();
    return 0;
}

class ProgramParser {
public:
    ProgramParser(float width, float height) : width_(width), height_(height) {}

    // Good for one call per object: the totals are not reset and the result is moved out at the
    // end.
    ParsedScript Parse(std::string_view script) {
        const std::string text = NormaliseLineEnds(script);
        std::vector<NumberedLine> lines;
        size_t start = 0;
        // The exit is in the middle so that the text after the last "\n" is kept too; an empty
        // script gives one empty line.
        for (int32_t number = 1;; ++number) {
            const size_t end = text.find('\n', start);
            lines.push_back(
                {number, std::string_view(text).substr(start, end == std::string::npos ? end : end - start)});
            if (end == std::string::npos) break;
            start = end + 1;
        }
        ScriptParserState state;
        for (size_t i = 0; i < lines.size(); ++i) {
            const std::string_view trimmed = Trim(lines[i].Text);
            if (IsSkipped(trimmed)) continue;
            // The space is part of the match and the text is already trimmed, so a bare "repeat"
            // goes to ParseLine like any other line.
            if (trimmed.starts_with("repeat ")) {
                // Repeat returns the index of the "}" line, and the loop's own increment then
                // moves past it.
                i = Repeat(lines, i, trimmed, state);
            } else {
                ParseLine(state, lines[i]);
            }
        }
        // Added outside the limit check, so a full script ends with MaxActions + 1 entries. The 0
        // pushed with it keeps both lists the same length.
        result_.Actions.emplace_back(FinishAction{"Script executed successfully"});
        result_.Lines.push_back(0);
        // A member is not moved implicitly on return, so without std::move both lists would be
        // copied.
        return std::move(result_);
    }

private:
    void ParseLine(ScriptParserState& state, const NumberedLine& raw) {
        const int32_t number = raw.Number;
        // Counted before parsing, so a line that yields no actions still uses a step. Exactly
        // MaxSteps steps pass; the next one throws.
        if (++steps_ > ScriptLimits::MaxSteps)
            throw ScriptParseException("Line " + std::to_string(number) + ": script exceeds the limit of " +
                                       std::to_string(ScriptLimits::MaxSteps) + " steps");
        const std::string_view line = Trim(raw.Text);
        // Relies on Trim returning a view into the same buffer: the pointer difference is the
        // number of bytes cut from the front, so "   draw" starts at column 4.
        const auto column = static_cast<int32_t>(line.data() - raw.Text.data()) + 1;
        for (ScriptAction& action : ParseSingleLine(state, line, number, width_, height_, column)) {
            // The points are added before the test, so the action that crosses the limit is itself
            // refused; a total equal to MaxPoints still passes.
            points_ += static_cast<int64_t>(PointCount(action));
            if (result_.Actions.size() >= static_cast<size_t>(ScriptLimits::MaxActions) ||
                points_ > ScriptLimits::MaxPoints)
                throw ScriptParseException("Line " + std::to_string(number) + ": script exceeds the limit of " +
                                           std::to_string(ScriptLimits::MaxActions) + " actions or " +
                                           std::to_string(ScriptLimits::MaxPoints) + " points");
            result_.Actions.push_back(std::move(action));
            result_.Lines.push_back(number);
        }
    }

    // Parses the block whose head is lines[head]; returns the index of its
    // closing line.
    size_t Repeat(const std::vector<NumberedLine>& lines, size_t head, std::string_view trimmed,
                  const ScriptParserState& state) {
        const int32_t headNumber = lines[head].Number;
        const std::string_view rest = Trim(trimmed.substr(7));
        const size_t brace = rest.find('{');
        // Without a brace this takes the whole rest, so a bad count is reported ahead of the
        // missing block.
        const std::string_view countText = Trim(rest.substr(0, brace));
        int32_t count = 0;
        try {
            // The fraction is cut off, so 2.9 gives two passes. Zero or a negative count gives
            // none, yet the block is still scanned and must be closed.
            count = ScriptText::ToInt32(EvalExpr(countText, state.Variables));
        } catch (const ScriptParseException& e) {
            throw ScriptParseException("Line " + std::to_string(headNumber) + ": repeat count: " + e.Message());
        }
        if (brace == std::string_view::npos) throw ScriptParseException(RepeatWithoutBlock(headNumber));
        std::vector<NumberedLine> body;
        size_t close = head + 1;
        for (; close < lines.size(); ++close) {
            const std::string_view line = Trim(lines[close].Text);
            if (line == "}") break;
            // The first "}" ends the block, so an inner block cannot be one.
            if (line.starts_with("repeat "))
                throw ScriptParseException("Line " + std::to_string(lines[close].Number) +
                                           ": repeat blocks do not nest: end this block before the next repeat");
            // Body lines keep their own numbers, so errors and result lines point into the block
            // rather than at its head.
            if (!IsSkipped(line)) body.push_back(lines[close]);
        }
        if (close >= lines.size()) throw ScriptParseException(RepeatWithoutBlock(headNumber));
        if (count > ScriptLimits::MaxCount)
            throw ScriptParseException("Line " + std::to_string(headNumber) + ": repeat count exceeds the limit of " +
                                       std::to_string(ScriptLimits::MaxCount));
        for (int32_t k = 0; k < count; ++k) {
            ScriptParserState pass = state.Clone();
            // The pass hides any i and n the script has set itself. With a count of 3, i is 0, 1,
            // 2 and n stays 3.
            pass.Variables.insert_or_assign("i", static_cast<float>(k));
            pass.Variables.insert_or_assign("n", static_cast<float>(count));
            for (const NumberedLine& line : body) ParseLine(pass, line);
        }
        return close;
    }

    float width_;
    float height_;
    // Totals for the whole program: a block of 3 lines repeated 10 times adds 30 steps.
    int64_t steps_ = 0;
    int64_t points_ = 0;
    ParsedScript result_;
};

}  // namespace

ParsedScript ParseProgram(std::string_view script, float canvasWidth, float canvasHeight) {
    return ProgramParser(canvasWidth, canvasHeight).Parse(script);
}

std::vector<ScriptAction> ParseDslScript(std::string_view script, float canvasWidth, float canvasHeight) {
    return ParseProgram(script, canvasWidth, canvasHeight).Actions;
}

std::optional<int32_t> ParseErrorLine(std::string_view message) {
    if (!message.starts_with("Line ")) return std::nullopt;
    const std::string_view rest = message.substr(5);
    const size_t colon = rest.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    // "Line N, column C:" names the column after the number.
    const size_t numberEnd = std::min(colon, rest.find(','));
    std::string_view number = Trim(rest.substr(0, numberEnd));
    if (!number.empty() && number.front() == '+') number.remove_prefix(1);
    int32_t value = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (error != std::errc() || end != number.data() + number.size() || number.empty()) return std::nullopt;
    return value;
}

// The tests are plain substring searches made in order, and the first match decides the hint.
std::optional<std::string> SuggestFix(std::string_view message) {
    const auto has = [message](std::string_view part) { return message.find(part) != std::string_view::npos; };
    if (has("gradient expects"))
        return "gradient x1,y1 x2,y2 #hex1 #hex2 N  \u2014 e.g. gradient 0,0 800,600 #87CEEB #FFD700 30";
    if (has("unexpected character"))
        return "Only numbers, $vars and +-*/ are valid in expressions. Remove keywords like 'steps'.";
    if (has("scatter expects")) return "scatter N x,y w,h  \u2014 e.g. scatter 20 100,400 600,160";
    if (has("bezier expects") || has("curve expects"))
        return "bezier x1,y1 cx1,cy1 cx2,cy2 x2,y2 [steps]  \u2014 4 control points";
    if (has("draw needs at least 2")) return "draw x1,y1 x2,y2 ...  \u2014 provide at least 2 coordinate pairs";
    if (has("invalid point") || (has("invalid") && has("coordinates")))
        return "Coordinates must be comma-separated without spaces: 100,200 not '100, 200'";
    if (has("set syntax")) return "set key=value key=value  \u2014 e.g. set brush=oil size=30 opacity=0.8";
    if (has("unknown command"))
        return "Valid commands: layer, brush, color, size, opacity, hardness, flow, draw, line, rect, fill, circle, "
               "triangle, bezier, scatter, gradient, set, var, repeat, pressure, wiggle, blend";
    if (has("repeat without")) return "repeat N {\n  draw ...\n}  \u2014 braces are required";
    if (has("undefined variable")) return "Declare variables with: var name value  \u2014 then reference as $name";
    if (has("layer name missing") || has("brush style missing"))
        return "This command requires an argument. Example: layer Sky  /  brush watercolor";
    return std::nullopt;
}

}  // namespace zamo::ScriptParser
