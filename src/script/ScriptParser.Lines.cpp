/*
 * Turns one line of script into actions. Parse splits the line at spaces and Dispatch picks the
 * command by its first word; the command evaluates its arguments, changes the caller's
 * ScriptParserState, emits actions, or does both. That state carries colour, brush, pressure and
 * variables to later lines, so lines must be parsed in script order. Most points are written in
 * pixels and leave as fractions of the canvas. A script failure leaves with its line number; it
 * drops the line's actions but keeps state changes already made.
 */
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/Unicode.h"
#include "script/ScriptLimits.h"
#include "script/ScriptParseException.h"
#include "script/ScriptParser.h"
#include "script/ScriptText.h"

namespace zamo::ScriptParser {

namespace {

using ScriptText::Clamp01;

// Empty pieces are kept, so the result has one piece more than there are separators: "a,,b" gives
// three and an empty text gives one. The pieces are views into the text, which Eval needs to work
// out columns.
std::vector<std::string_view> SplitAt(std::string_view text, char separator) {
    std::vector<std::string_view> pieces;
    size_t start = 0;
    while (true) {
        const size_t at = text.find(separator, start);
        pieces.push_back(text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos) return pieces;
        start = at + 1;
    }
}

// Takes off at most one bracket at each end, so an argument may be typed with the brackets shown
// in the usage messages. The result is still a view into the line, so columns stay right.
std::string_view StripBrackets(std::string_view text) {
    if (!text.empty() && text.front() == '[') text.remove_prefix(1);
    if (!text.empty() && text.back() == ']') text.remove_suffix(1);
    return text;
}

// Words are joined with one space, so wider gaps in a layer name shrink to one.
std::string JoinWords(std::span<const std::string_view> words) {
    std::string out;
    for (const std::string_view word : words) {
        if (!out.empty()) out += ' ';
        out += word;
    }
    return out;
}

// Spacing from a flow value: 0.2 / flow within [0.1, 2].
float FlowSpacing(float flow) {
    // Zero would divide by zero, and a negative flow would clamp to 0.1, the wrong end. Otherwise
    // flow 0.5 gives 0.4, and flow 4 gives 0.05, which is raised to 0.1.
    if (flow < 0.01f) return 2;
    return std::clamp(0.2f / flow, 0.1f, 2.0f);
}

// These helpers fill one field and leave the others empty. The fields are positional: style, size,
// opacity, spacing, hardness. A change of that order in SetBrushAction has to be followed here.
SetBrushAction BrushSize(float v) { return {std::nullopt, v, std::nullopt, std::nullopt, std::nullopt}; }
SetBrushAction BrushOpacity(float v) { return {std::nullopt, std::nullopt, v, std::nullopt, std::nullopt}; }
SetBrushAction BrushSpacing(float v) { return {std::nullopt, std::nullopt, std::nullopt, v, std::nullopt}; }
SetBrushAction BrushHardness(float v) { return {std::nullopt, std::nullopt, std::nullopt, std::nullopt, v}; }
SetBrushAction BrushStyle(std::string style) {
    return {std::move(style), std::nullopt, std::nullopt, std::nullopt, std::nullopt};
}

// Serves a single Parse call: the actions are moved out at its end, and args_ points into a local
// of Parse.
class LineParser {
public:
    LineParser(ScriptParserState& state, int32_t lineNumber, int32_t firstColumn, float width, float height)
        : state_(state), line_(lineNumber), firstColumn_(firstColumn), width_(width), height_(height) {}

    std::vector<ScriptAction> Parse(std::string_view line) {
        // Kept so that Eval can find a column from the distance between two pointers; arguments
        // must therefore stay views into this text and not become copies.
        text_ = line;
        std::vector<std::string_view> tokens;
        for (const std::string_view piece : SplitAt(line, ' ')) {
            const std::string_view trimmed = Trim(piece);
            // Runs of spaces leave empty pieces, which are dropped. Only a space separates words,
            // so an expression with spaces inside would be several arguments.
            if (!piece.empty() && !trimmed.empty()) tokens.push_back(trimmed);
        }
        // A blank line is no error and yields no actions.
        if (tokens.empty()) return {};
        // Commands match in any letter case; the word as written goes along for the error message.
        const std::string keyword = ToLowerInvariant(tokens[0]);
        args_ = std::span<const std::string_view>(tokens).subspan(1);
        // Only ScriptParseException gets a line number here. The generators throw another type for
        // an impossible count, so the commands check or raise their counts before calling them.
        try {
            Dispatch(keyword, tokens[0]);
        } catch (const ScriptParseException& e) {
            // A failure from a shared helper (a colour, a generator) gets
            // the line it was found on.
            if (ParseErrorLine(e.Message())) throw;
            Fail(e.Message());
        }
        return std::move(actions_);
    }

private:
    [[noreturn]] void Fail(const std::string& message) const {
        throw ScriptParseException("Line " + std::to_string(line_) + ": " + message);
    }
    // An expression of the line; a failure names the line and the column
    // where the expression starts.
    float Eval(std::string_view text) const {
        try {
            return EvalExpr(text, state_.Variables);
        } catch (const ScriptParseException& e) {
            // A default from ArgOr, such as "1.0", is not part of the line and has no column, so
            // its failure names the line alone.
            const bool inLine = text.data() >= text_.data() && text.data() <= text_.data() + text_.size();
            if (!inLine) Fail(e.Message());
            // The offset counts bytes, not characters. With firstColumn 1, the expression in "size
            // abc" starts at offset 5 and is reported as column 6.
            const auto column = static_cast<int32_t>(text.data() - text_.data()) + firstColumn_;
            throw ScriptParseException("Line " + std::to_string(line_) + ", column " + std::to_string(column) + ": " +
                                       e.Message());
        }
    }
    float ArgOr(size_t index, std::string_view fallback) const {
        return Eval(index < args_.size() ? args_[index] : fallback);
    }
    // A count within [0, MaxCount].
    int32_t Count(std::string_view text) const {
        // The limits apply to the converted integer, before a generator reserves memory for that
        // many items.
        const int32_t count = ScriptText::ToInt32(Eval(text));
        if (count < 0) Fail("count must not be negative");
        if (count > ScriptLimits::MaxCount)
            Fail("count exceeds the limit of " + std::to_string(ScriptLimits::MaxCount));
        return count;
    }
    // A point in pixels, or none when the token does not split in two.
    std::optional<ScriptPoint> PixelPoint(std::string_view token) const {
        const auto pieces = SplitAt(token, ',');
        // None means a wrong number of commas, and the caller words that error. A coordinate that
        // fails to evaluate throws from Eval instead, with its column.
        if (pieces.size() != 2) return std::nullopt;
        const float x = Eval(pieces[0]);
        const float y = Eval(pieces[1]);
        return ScriptPoint{x, y};
    }
    // Points off the canvas move to the nearest edge: x = 800 on a width of 400 becomes 1.
    ScriptPoint Normalise(ScriptPoint p) const { return {Clamp01(p.X / width_), Clamp01(p.Y / height_)}; }
    // Fails unless every token is a point, before any is evaluated.
    void NeedPoints(size_t count, const char* failure) const {
        // Reads args_ without a bounds check, so Need must come first with at least the same
        // count. A malformed second point is thus reported before an undefined variable in the
        // first.
        for (size_t i = 0; i < count; ++i)
            if (SplitAt(args_[i], ',').size() != 2) Fail(failure);
    }
    ScriptPoint CanvasPoint(std::string_view token, const std::string& failure) const {
        const auto p = PixelPoint(token);
        if (!p) Fail(failure);
        return Normalise(*p);
    }
    void Need(size_t count, const char* failure) const {
        if (args_.size() < count) Fail(failure);
    }
    void Emit(ScriptAction action) { actions_.push_back(std::move(action)); }
    void EmitAll(std::vector<ScriptAction> actions) {
        for (auto& action : actions) actions_.push_back(std::move(action));
    }

    // Expects the keyword in lower case. Settings go to state_, and drawing commands read it when
    // they run, so a setting affects only what follows it. Commands that ask for a minimum through
    // Need ignore further arguments they have no use for.
    void Dispatch(const std::string& keyword, std::string_view written) {
        if (keyword == "layer" || keyword == "vector_layer" || keyword == "select_layer") {
            if (args_.empty()) Fail(keyword == "vector_layer" ? "vector layer name missing" : "layer name missing");
            // The whole rest of the line is the name: "layer my sky" creates "my sky".
            std::string name = JoinWords(args_);
            if (keyword == "select_layer")
                Emit(SelectLayerAction{std::move(name)});
            else
                Emit(CreateLayerAction{std::move(name), keyword == "layer" ? "raster" : "vector"});
        } else if (keyword == "layer_opacity") {
            // The layer's opacity only: strokes keep the brush's.
            Emit(SetLayerOpacityAction{"", Clamp01(ArgOr(0, "1.0"))});
        } else if (keyword == "blend") {
            if (args_.empty()) Fail("blend mode missing");
            // The mode is stored and emitted in lower case without being compared with a list of
            // known modes.
            state_.BlendMode = ToLowerInvariant(args_[0]);
            Emit(SetLayerBlendModeAction{"", state_.BlendMode});
        } else if (keyword == "brush") {
            if (args_.empty()) Fail("brush style missing");
            SetStyle(args_[0]);
        } else if (keyword == "color") {
            if (args_.empty()) Fail("color hex missing");
            SetColor(args_[0]);
        } else if (keyword == "size" || keyword == "opacity" || keyword == "hardness" || keyword == "flow" ||
                   keyword == "pressure" || keyword == "pressure_start" || keyword == "pressure_end" ||
                   keyword == "scatter_size" || keyword == "wiggle") {
            // A setting without a value falls back to its text here, so "size" alone means 20.
            static constexpr std::pair<std::string_view, std::string_view> defaults[] = {
                {"size", "20"},          {"opacity", "1.0"},    {"hardness", "0.8"},
                {"flow", "0.5"},         {"pressure", "1.0"},   {"pressure_start", "1.0"},
                {"pressure_end", "1.0"}, {"scatter_size", "8"}, {"wiggle", "0"}};
            // The row is used without a test for the end, so a keyword added to the condition
            // above also needs a row in this table.
            const auto row = std::find_if(std::begin(defaults), std::end(defaults),
                                          [&](const auto& r) { return r.first == keyword; });
            SetValue(keyword, ArgOr(0, row->second));
        } else if (keyword == "draw") {
            std::vector<ScriptPoint> points;
            for (const std::string_view token : args_) {
                // Points are evaluated before they are counted, so a malformed single point is
                // reported as invalid and not as one too few.
                points.push_back(CanvasPoint(token, "invalid point " + std::string(token)));
            }
            if (points.size() < 2) Fail("draw needs at least 2 points");
            EmitAll(BuildStrokes(points, state_));
        } else if (keyword == "line") {
            Need(2, "line expects x1,y1 x2,y2");
            // The order is count, then form, then values: NeedPoints depends on Need, and
            // CanvasPoint can then assume two pieces.
            NeedPoints(2, "invalid line coordinates");
            const ScriptPoint points[] = {CanvasPoint(args_[0], "invalid line coordinates"),
                                          CanvasPoint(args_[1], "invalid line coordinates")};
            EmitAll(BuildStrokes(points, state_));
        } else if (keyword == "rect" || keyword == "fill") {
            Need(2, "rect expects x1,y1 x2,y2");
            NeedPoints(2, "invalid rect coordinates");
            const ScriptPoint a = CanvasPoint(args_[0], "invalid rect coordinates");
            const ScriptPoint b = CanvasPoint(args_[1], "invalid rect coordinates");
            // The corners keep the order in which they were written; they are not sorted into top
            // left and bottom right.
            Emit(FillRasterRectAction{a.X, a.Y, b.X, b.Y, state_.Color});
        } else if (keyword == "circle") {
            Need(1, "circle expects cx,cy");
            const ScriptPoint c = CanvasPoint(args_[0], "invalid circle center");
            // Two points 0.0001 apart make a dab of the brush, so the diameter comes from the size
            // setting and not from an argument. As with a single point in BuildStrokes, only
            // PressureStart counts.
            Emit(PaintStrokeAction{{c, {c.X + 0.0001f, c.Y}},
                                   state_.Color,
                                   state_.BrushStyle,
                                   state_.Size,
                                   state_.Opacity * state_.PressureStart,
                                   0.01f,
                                   state_.Hardness});
        } else if (keyword == "triangle") {
            Need(3, "triangle expects x1,y1 x2,y2 x3,y3");
            std::vector<ScriptPoint> points;
            for (size_t i = 0; i < 3; ++i)
                points.push_back(CanvasPoint(args_[i], "invalid triangle point " + std::string(args_[i])));
            Emit(AddVectorPathAction{std::move(points), true, state_.Color, "#000000", 1});
        } else if (keyword == "bezier" || keyword == "curve") {
            Need(5, "bezier expects x1,y1 cx1,cy1 cx2,cy2 x2,y2 [steps]");
            ScriptPoint p[4];
            // The control points are clamped to the canvas like the ends, which keeps the whole
            // curve inside it.
            for (size_t i = 0; i < 4; ++i)
                p[i] = CanvasPoint(args_[i], "invalid bezier point " + std::string(args_[i]));
            const int32_t steps = ScriptText::ToInt32(Eval(StripBrackets(args_[4])));
            // Too many steps fail, but too few are raised to 4 below, even zero or a negative
            // number, so BezierSample never gets a count it refuses.
            if (steps > ScriptLimits::MaxCount)
                Fail("count exceeds the limit of " + std::to_string(ScriptLimits::MaxCount));
            EmitAll(BuildStrokes(BezierSample(p[0], p[1], p[2], p[3], std::max(4, steps)), state_));
        } else if (keyword == "scatter") {
            Scatter();
        } else if (keyword == "gradient") {
            Gradient();
        } else if (keyword == "set") {
            // Pairs are applied from left to right, so those before a faulty one have already
            // taken effect in state_.
            for (const std::string_view pair : args_) {
                const size_t equals = pair.find('=');
                // The first equals sign divides the pair, and neither side may be empty.
                if (equals == std::string_view::npos || equals == 0 || equals + 1 == pair.size())
                    Fail("set syntax: key=value");
                SetKey(pair.substr(0, equals), pair.substr(equals + 1));
            }
        } else if (keyword == "var") {
            Need(2, "var requires name value");
            std::string_view name = args_[0];
            while (!name.empty() && name.front() == '$') name.remove_prefix(1);
            // Evaluated before the name is stored, so "var x $x+1" reads the old value, and a
            // failure leaves the variable as it was.
            const float value = Eval(args_[1]);
            state_.Variables.insert_or_assign(std::string(name), value);
        } else {
            Fail("unknown command '" + std::string(written) + "'");
        }
    }

    void SetStyle(std::string_view style) {
        // The style is stored as written and never evaluated as an expression.
        state_.BrushStyle = std::string(style);
        Emit(BrushStyle(state_.BrushStyle));
    }
    void SetColor(std::string_view colour) {
        state_.Color = std::string(colour);
        Emit(SetForegroundColorAction{state_.Color});
    }
    // The numeric settings shared by their commands and the set keys.
    void SetValue(const std::string& key, float v) {
        // The last branch takes whatever key is left as wiggle, so callers must pass only names
        // from their own lists. Values are limited before they are stored, so state_ and the
        // emitted action agree.
        if (key == "size") {
            state_.Size = std::max(1.0f, v);
            Emit(BrushSize(state_.Size));
        } else if (key == "opacity") {
            state_.Opacity = Clamp01(v);
            Emit(BrushOpacity(state_.Opacity));
        } else if (key == "hardness") {
            state_.Hardness = Clamp01(v);
            Emit(BrushHardness(state_.Hardness));
        } else if (key == "flow") {
            state_.Spacing = FlowSpacing(v);
            Emit(BrushSpacing(state_.Spacing));
        } else if (key == "pressure") {
            // The pressure settings emit nothing; they take effect when a later stroke's opacity
            // is worked out.
            state_.PressureStart = state_.PressureEnd = Clamp01(v);
        } else if (key == "pressure_start") {
            state_.PressureStart = Clamp01(v);
        } else if (key == "pressure_end") {
            state_.PressureEnd = Clamp01(v);
        } else if (key == "scatter_size") {
            state_.ScatterSize = std::max(1.0f, v);
        } else {
            // Jitter beyond the canvas diagonal moves nothing further.
            const float diagonal = std::sqrt(width_ * width_ + height_ * height_);
            // On a canvas of 300 by 400 the limit is 500. Zero and negative values switch the
            // jitter off.
            state_.Wiggle = v > 0 ? std::min(v, diagonal) : 0.0f;
        }
    }
    void SetKey(std::string_view written, std::string_view value) {
        std::string key = ToLowerInvariant(written);
        // Colour and style come first because their values are plain text; passing them to Eval
        // would fail or change them.
        if (key == "color") return SetColor(value);
        if (key == "brush" || key == "style") return SetStyle(value);
        if (key == "scatter_sz") key = "scatter_size";
        // Has to match the keys SetValue handles: a name listed here without a branch there would
        // set the wiggle.
        static constexpr std::string_view numeric[] = {"size",         "opacity",      "hardness",
                                                       "flow",         "pressure",     "pressure_start",
                                                       "pressure_end", "scatter_size", "wiggle"};
        // The key is checked before the value is evaluated, so an unknown key is reported even
        // when its value is faulty too.
        if (std::find(std::begin(numeric), std::end(numeric), key) == std::end(numeric))
            Fail("unknown set key '" + std::string(written) + "'");
        SetValue(key, Eval(value));
    }

    void Scatter() {
        Need(2, "scatter expects count x,y w,h [size]");
        const int32_t count = Count(args_[0]);
        const auto position = SplitAt(args_[1], ',');
        if (position.size() < 2) Fail("scatter expects count x,y w,h [size]");
        const float left = Eval(position[0]);
        const float top = Eval(position[1]);
        // The size of the box when the line gives none.
        float boxWidth = 200;
        float boxHeight = 100;
        size_t next = 2;
        if (args_.size() > 2) {
            const std::string_view box = StripBrackets(args_[2]);
            const auto pieces = SplitAt(box, ',');
            // The box may be one argument "w,h", with the dot size after it, or two arguments. In
            // "scatter 50 10,10 300 80 6" the box is 300 by 80 and next is 4, so the size is 6.
            if (pieces.size() == 2) {
                boxWidth = Eval(pieces[0]);
                boxHeight = Eval(pieces[1]);
                next = 3;
            } else {
                boxWidth = Eval(box);
                // A width alone gets height 100; next then lies past the arguments and the size
                // comes from state_.ScatterSize.
                boxHeight = args_.size() > 3 ? Eval(StripBrackets(args_[3])) : 100.0f;
                next = 4;
            }
        }
        // A size given on the line holds for this command only and is not stored in state_.
        const float size = next < args_.size() ? Eval(StripBrackets(args_[next])) : state_.ScatterSize;
        std::vector<ScriptPoint> points = PseudoScatter(count, left, top, boxWidth, boxHeight);
        // PseudoScatter works in pixels and ApplyWiggle expects fractions, so this step has to
        // stand between them. Points outside the canvas are moved to its edge before they are
        // wiggled.
        for (ScriptPoint& p : points) p = Normalise(p);
        ApplyWiggle(points, state_.Wiggle, width_, height_);
        // The points form one stroke whatever their number, so a count of 0 still emits an action,
        // with no points. ScatterSpacing takes the place of the spacing set through flow.
        Emit(PaintStrokeAction{std::move(points), state_.Color, state_.BrushStyle, size,
                               state_.Opacity * state_.PressureStart, PaintStrokeAction::ScatterSpacing,
                               state_.Hardness});
    }

    void Gradient() {
        Need(5, "gradient expects x1,y1 x2,y2 hex1 hex2 [hex3..] N");
        NeedPoints(2, "invalid gradient coordinates");
        // Stays in pixels, unlike the other shapes, because GradientBands compares pixel distances
        // and does the scaling itself.
        const auto start = PixelPoint(args_[0]);
        if (!start) Fail("invalid gradient coordinates");
        const auto end = PixelPoint(args_[1]);
        if (!end) Fail("invalid gradient coordinates");
        // The last argument is the number of bands, whatever the number of colours before it.
        const int32_t bands = Count(StripBrackets(args_.back()));
        // The five arguments required above leave at least two stops between the points and the
        // count, which also keeps this range valid.
        std::vector<std::string> stops(args_.begin() + 2, args_.end() - 1);
        EmitAll(GradientBands(*start, *end, stops, bands, state_.Opacity, width_, height_));
    }

    // The caller's object, changed in place; this is how settings and variables reach the next
    // line.
    ScriptParserState& state_;
    int32_t line_;
    // The column of the line's first byte, added to offsets so that a line cut from a longer text
    // can still report its true position.
    int32_t firstColumn_;
    std::string_view text_;
    // Width and height divide pixel coordinates in Normalise, so neither may be zero.
    float width_;
    float height_;
    std::span<const std::string_view> args_;
    std::vector<ScriptAction> actions_;
};

}  // namespace

// A fresh parser for each line means that only state links one call to the next.
std::vector<ScriptAction> ParseSingleLine(ScriptParserState& state, std::string_view line, int32_t lineNumber,
                                          float canvasWidth, float canvasHeight, int32_t firstColumn) {
    return LineParser(state, lineNumber, firstColumn, canvasWidth, canvasHeight).Parse(line);
}

}  // namespace zamo::ScriptParser
