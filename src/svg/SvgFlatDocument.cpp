/*
 * Turns SVG markup into a flat list of styled subpaths, and such a list back into markup. The
 * parser scans tag by tag, keeping a stack of inherited paint state; containers push a derived
 * scope, while shapes become nodes that are mapped through the accumulated transform and tagged
 * with a resolved style. After the scan the view box is settled and the document handed over.
 * Problems are appended to a diagnostics list and parsing carries on, so callers get a document
 * even from damaged input. The writer emits one path element per non-empty subpath, with its style
 * spelled out as attributes.
 */
#include "svg/SvgFlatDocument.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "svg/PathData.h"
#include "svg/RawSvg.h"
#include "svg/SvgMarkupText.h"
#include "svg/SvgNumbers.h"
#include "svg/SvgValueParsers.h"

namespace zamo::svg {

namespace {

using Diag = std::vector<std::string>;

// Also the separator test for number lists in ReadNumbers, which is why the comma belongs here:
// "10,20 30" splits into three numbers.
bool IsAttributeSeparator(char c) { return c == ' ' || c == ',' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }

// Scans the attribute text from the start on each call and returns a view into it, so the result
// lives only as long as the markup. The name match is exact in case, the first match wins, and the
// value comes back raw, just as it stands between the quotes.
std::optional<std::string_view> TryGetAttribute(std::string_view text, std::string_view name) {
    size_t i = 0;
    while (true) {
        while (i < text.size() && IsAttributeSeparator(text[i])) ++i;
        if (i >= text.size()) return std::nullopt;
        const size_t ns = i;
        while (i < text.size() && !IsAttributeSeparator(text[i]) && text[i] != '=') ++i;
        const std::string_view attrName = text.substr(ns, i - ns);
        while (i < text.size() && IsAttributeSeparator(text[i])) ++i;
        if (i >= text.size()) return std::nullopt;
        if (text[i] != '=') {
            if (i == ns) ++i;  // a lone character that starts no name
            // A name without "=" has no value. The index already sits on the next name, so in
            // `hidden x="1"` the scan resumes at x.
            continue;
        }
        ++i;
        while (i < text.size() && IsAttributeSeparator(text[i])) ++i;
        if (i >= text.size()) return std::nullopt;
        if (text[i] == '"' || text[i] == '\'') {
            // The value ends at the same quote character that opened it, so the other kind may
            // appear inside. Without a closing quote the rest can't be split into attributes, and
            // the lookup gives up.
            const size_t close = text.find(text[i], i + 1);
            if (close == std::string_view::npos) return std::nullopt;
            if (attrName == name) return text.substr(i + 1, close - i - 1);
            // Jumping past the whole value keeps text inside it from being taken for a name:
            // searching for x in `id="x=1" x="2"` finds 2.
            i = close + 1;
        } else {
            while (i < text.size() && !IsAttributeSeparator(text[i])) ++i;
        }
    }
}

// Accepts a plain number or one in px, and leaves other units to the caller as a failure. Only
// trailing letters count as the unit: "12px" gives 12, "12em" fails, and "1e3" ends in a digit, so
// its exponent stays with the number.
bool TryReadLength(std::string_view raw, float& value) {
    std::string_view v = SvgTrim(raw);
    size_t end = v.size();
    while (end > 0 && ((v[end - 1] >= 'a' && v[end - 1] <= 'z') || (v[end - 1] >= 'A' && v[end - 1] <= 'Z'))) --end;
    const std::string_view unit = v.substr(end);
    if (!unit.empty() && unit != "px") return false;
    return SvgNumbers::TryParse(v.substr(0, end), value);
}

// The inherited state at one nesting level. Each open container holds its own copy, so popping it
// restores the parent's values. Transform and Opacity are accumulated over the ancestors, and a
// null Stroke means no outline; the defaults are the starting values outside any element.
struct ScopeState {
    SvgMatrix Transform = SvgMatrix::Identity();
    ColorPtr Fill = MakeColor(0, 0, 0);
    ColorPtr Stroke;
    ColorPtr Color = MakeColor(0, 0, 0);
    float StrokeWidth = 1;
    SvgLineCap LineCap = SvgLineCap::Butt;
    SvgLineJoin LineJoin = SvgLineJoin::Miter;
    SharedList<float> DashArray = EmptyList<float>();
    float Opacity = 1;
    SvgFillRule FillRule = SvgFillRule::NonZero;
};

// An unknown keyword is reported and gives the default rule, not the inherited one. The cap and
// join readers below fall back the same way, but match their keywords in exact case.
SvgFillRule ParseFillRule(std::string_view v, Diag& d) {
    if (AsciiEqualsIgnoreCase(v, "nonzero")) return SvgFillRule::NonZero;
    if (AsciiEqualsIgnoreCase(v, "evenodd")) return SvgFillRule::EvenOdd;
    d.push_back("Unknown fill-rule '" + std::string(v) + "'");
    return SvgFillRule::NonZero;
}

SvgLineCap ParseLineCap(std::string_view v, Diag& d) {
    if (v == "butt") return SvgLineCap::Butt;
    if (v == "round") return SvgLineCap::Round;
    if (v == "square") return SvgLineCap::Square;
    d.push_back("Unknown stroke-linecap '" + std::string(v) + "'");
    return SvgLineCap::Butt;
}

SvgLineJoin ParseLineJoin(std::string_view v, Diag& d) {
    if (v == "miter") return SvgLineJoin::Miter;
    if (v == "round") return SvgLineJoin::Round;
    if (v == "bevel") return SvgLineJoin::Bevel;
    d.push_back("Unknown stroke-linejoin '" + std::string(v) + "'");
    return SvgLineJoin::Miter;
}

ColorPtr ParsePaint(std::string_view raw, const ColorPtr& current, Diag& d) {
    const std::string_view v = SvgTrim(raw);
    // currentColor is replaced at once by the colour in force on this element, so scopes and
    // styles hold finished colours and never the keyword.
    if (AsciiEqualsIgnoreCase(v, "currentColor")) return current;
    return SvgColorParser::Parse(v, &d);
}

// Limits an opacity to 0..1: "1.7" gives 1 and "-0.2" gives 0. If the text is no number, `out` is
// left untouched, so callers keep the value they put there beforehand.
bool ReadClamped(std::string_view v, float& out) {
    float n = 0;
    if (!SvgNumbers::TryParse(v, n)) return false;
    out = n < 0 ? 0.0f : (n > 1 ? 1.0f : n);
    return true;
}

void ApplyDashArray(std::string_view v, SharedList<float>& dashes) {
    if (SvgIsBlank(v) || AsciiEqualsIgnoreCase(v, "none")) return;
    dashes = MakeList(SvgDocumentParser::ReadNumbers(v));
}

void ApplyMetrics(ScopeState& s, std::string_view attrs, Diag& d, bool isShape) {
    if (auto v = TryGetAttribute(attrs, "stroke-width")) {
        float w = 0;
        if (SvgNumbers::TryParse(*v, w)) {
            if (w < 0) {
                // Containers clamp silently; only a shape's own attribute is worth a message.
                if (isShape) d.push_back("Negative stroke-width clamped to zero");
                w = 0;
            }
            s.StrokeWidth = w;
        }
    }
    if (auto v = TryGetAttribute(attrs, "stroke-linecap")) s.LineCap = ParseLineCap(*v, d);
    if (auto v = TryGetAttribute(attrs, "stroke-linejoin")) s.LineJoin = ParseLineJoin(*v, d);
    if (auto v = TryGetAttribute(attrs, "stroke-dasharray")) ApplyDashArray(*v, s.DashArray);
}

// Folds an opacity into the colour's alpha. A null paint stays null, and a factor of 1 or more
// returns the same shared colour without a copy. Opaque 255 at 0.5 gives 127.5, which the default
// rounding mode takes to the even 128.
ColorPtr ApplyAlpha(const ColorPtr& c, float factor) {
    if (!c || factor >= 1) return c;
    float a = std::nearbyint(static_cast<float>((*c)[3]) * factor);
    a = a < 0 ? 0 : (a > 255 ? 255 : a);
    return MakeColor((*c)[0], (*c)[1], (*c)[2], static_cast<uint8_t>(a));
}

// The declarations of a style attribute in order of first appearance; a
// repeat replaces the value but keeps the place.
std::vector<std::pair<std::string, std::string>> ReadInlineStyle(std::string_view st) {
    std::vector<std::pair<std::string, std::string>> decls;
    ForEachDeclaration(st, [&](std::string_view rawName, std::string_view rawValue) {
        const std::string name(SvgTrim(rawName));
        const std::string value(SvgTrim(rawValue));
        // A declaration with an empty name or value is dropped, so `fill:` in a style leaves the
        // value from the fill attribute in place.
        if (name.empty() || value.empty()) return true;
        for (auto& decl : decls)
            if (decl.first == name) {
                decl.second = value;
                return true;
            }
        decls.emplace_back(name, value);
        return true;
    });
    return decls;
}

// The paint state a shape or container builds from its attributes and its
// style attribute, starting from the scope. Opacities multiply with the
// scope's, as they compose when drawn.
struct Paints {
    ColorPtr fill, stroke, color;
    float fillAlpha = 1, strokeAlpha = 1, opacity = 1;
    ScopeState metrics;
};

// Multiplies the scope's opacity, not the element's current one, so a later source replaces an
// earlier one instead of compounding. With a scope of 0.5, an attribute of 0.5 gives 0.25, and a
// style value of 0.8 then gives 0.4.
void MultiplyOpacity(std::string_view v, float inherited, float& out) {
    float own = 1;
    if (ReadClamped(v, own)) out = inherited * own;
}

// Shared by containers and shapes. Presentation attributes are applied first and the style
// attribute second, so style wins where both name a property. Fill and stroke opacities are kept
// apart from the colours, since a later colour must not lose them; the callers fold them in at the
// end.
Paints ReadPaints(const ScopeState& scope, std::string_view attrs, Diag& d, bool isShape) {
    // The initialisers follow the member order of Paints. Both alphas start at 1 because the
    // scope's colours already contain the ancestors' fill and stroke opacities.
    Paints p{scope.Fill, scope.Stroke, scope.Color, 1, 1, scope.Opacity, scope};
    // The colour has to be settled before fill and stroke, which may refer to it through
    // currentColor. A value that yields no colour keeps the inherited one.
    if (auto v = TryGetAttribute(attrs, "color"))
        if (auto c = SvgColorParser::Parse(*v, &d)) p.color = c;
    if (auto v = TryGetAttribute(attrs, "fill")) p.fill = ParsePaint(*v, p.color, d);
    if (auto v = TryGetAttribute(attrs, "stroke")) p.stroke = ParsePaint(*v, p.color, d);
    if (auto v = TryGetAttribute(attrs, "fill-opacity")) ReadClamped(*v, p.fillAlpha);
    if (auto v = TryGetAttribute(attrs, "stroke-opacity")) ReadClamped(*v, p.strokeAlpha);
    if (auto v = TryGetAttribute(attrs, "opacity")) MultiplyOpacity(*v, scope.Opacity, p.opacity);
    ApplyMetrics(p.metrics, attrs, d, isShape);
    if (auto styleText = TryGetAttribute(attrs, "style")) {
        for (const auto& [name, value] : ReadInlineStyle(*styleText)) {
            if (name == "fill")
                p.fill = ParsePaint(value, p.color, d);
            else if (name == "stroke")
                p.stroke = ParsePaint(value, p.color, d);
            else if (name == "color") {
                if (auto c = SvgColorParser::Parse(value, &d)) p.color = c;
            } else if (name == "opacity")
                MultiplyOpacity(value, scope.Opacity, p.opacity);
            else if (name == "fill-opacity")
                ReadClamped(value, p.fillAlpha);
            else if (name == "stroke-opacity")
                ReadClamped(value, p.strokeAlpha);
            else if (name == "stroke-width") {
                float w = 0;
                if (SvgNumbers::TryParse(value, w)) p.metrics.StrokeWidth = w < 0 ? 0 : w;
            } else if (name == "stroke-linecap")
                p.metrics.LineCap = ParseLineCap(value, d);
            else if (name == "stroke-linejoin")
                p.metrics.LineJoin = ParseLineJoin(value, d);
            else if (name == "stroke-dasharray")
                ApplyDashArray(value, p.metrics.DashArray);
        }
    }
    return p;
}

ScopeState Derive(const ScopeState& scope, std::string_view attrs, Diag& d) {
    // A container's fill and stroke opacities fold into its paints, so its
    // children inherit them as colours.
    const Paints p = ReadPaints(scope, attrs, d, false);
    // The metrics began as a copy of the parent scope, so whatever this element does not set,
    // including the transform, carries over from there.
    ScopeState s = p.metrics;
    s.Opacity = p.opacity;
    s.Color = p.color;
    s.Fill = ApplyAlpha(p.fill, p.fillAlpha);
    s.Stroke = ApplyAlpha(p.stroke, p.strokeAlpha);
    if (auto v = TryGetAttribute(attrs, "fill-rule")) s.FillRule = ParseFillRule(*v, d);
    // The element's own matrix goes to the right of the inherited one, the same order EmitShape
    // uses for a shape's transform. Swapping the factors would change the result for, say, a
    // translation combined with a scale.
    if (auto v = TryGetAttribute(attrs, "transform")) s.Transform = s.Transform * SvgTransformParser::Parse(*v, &d);
    return s;
}

std::shared_ptr<const SvgStyle> ResolveStyle(const ScopeState& scope, std::string_view attrs, Diag& d) {
    const Paints p = ReadPaints(scope, attrs, d, true);
    auto style = std::make_shared<SvgStyle>();
    style->Fill = ApplyAlpha(p.fill, p.fillAlpha);
    style->Stroke = ApplyAlpha(p.stroke, p.strokeAlpha);
    style->StrokeWidth = p.metrics.StrokeWidth;
    style->LineCap = p.metrics.LineCap;
    style->LineJoin = p.metrics.LineJoin;
    style->DashArray = p.metrics.DashArray;
    style->Opacity = p.opacity;
    return style;
}

// The usual handle length for drawing a quarter circle of radius 1 as one cubic curve, 4/3 · (√2 −
// 1). It fits a 90° arc only, so the arc helpers must be given angles a quarter turn apart.
constexpr float kEllipseK = 0.5522847f;

SvgPoint EllipsePoint(float cx, float cy, float rx, float ry, float a) {
    return {cx + rx * std::cos(a), cy + ry * std::sin(a)};
}
// The derivative of EllipsePoint by the angle. Its length already includes the radii, so
// multiplying by kEllipseK gives the control point offset directly.
SvgPoint EllipseTangent(float rx, float ry, float a) { return {-rx * std::sin(a), ry * std::cos(a)}; }

// Adds a quarter arc from the last node, which must exist and already lie at angle a0; only its
// outgoing handle is set. For a circle of radius 10 around the origin, going from top to right,
// (0, -10) gets the handle (5.52, -10), and the new node (10, 0) gets the incoming handle (10,
// -5.52).
void AppendEllipseArc(std::vector<SvgPathNode>& nodes, float cx, float cy, float rx, float ry, float a0, float a1) {
    const SvgPoint e0 = EllipsePoint(cx, cy, rx, ry, a0), t0 = EllipseTangent(rx, ry, a0);
    const SvgPoint e1 = EllipsePoint(cx, cy, rx, ry, a1), t1 = EllipseTangent(rx, ry, a1);
    nodes.back().OutControl = SvgPoint{e0.X + kEllipseK * t0.X, e0.Y + kEllipseK * t0.Y};
    nodes.push_back(
        {e1, SvgPoint{e1.X - kEllipseK * t1.X, e1.Y - kEllipseK * t1.Y}, std::nullopt, SvgSegmentKind::Cubic});
}

// Draws the last quarter arc back into the first node instead of adding a duplicate on top of it.
// A node's segment kind and incoming handle describe the segment that arrives at it, so the
// closing curve is recorded on the first node.
void CloseWithEllipseArc(std::vector<SvgPathNode>& nodes, float cx, float cy, float rx, float ry, float a0, float a1) {
    const SvgPoint e0 = EllipsePoint(cx, cy, rx, ry, a0), t0 = EllipseTangent(rx, ry, a0);
    const SvgPoint t1 = EllipseTangent(rx, ry, a1);
    nodes.back().OutControl = SvgPoint{e0.X + kEllipseK * t0.X, e0.Y + kEllipseK * t0.Y};
    SvgPathNode& first = nodes.front();
    first.InControl = SvgPoint{first.Point.X - kEllipseK * t1.X, first.Point.Y - kEllipseK * t1.Y};
    first.SegmentKind = SvgSegmentKind::Cubic;
}

// Reads a coordinate that may be left out: missing, blank and malformed values all give 0, without
// a diagnostic.
float OptionalNumber(std::string_view attrs, std::string_view name) {
    float v = 0;
    if (auto a = TryGetAttribute(attrs, name))
        if (!SvgIsBlank(*a) && !SvgNumbers::TryParse(*a, v)) v = 0;
    return v;
}

// Fails with a diagnostic when the attribute is missing, blank or malformed. Zero and negative
// numbers pass, and the shape code decides what they mean.
bool TryReadRequiredNumber(std::string_view attrs, std::string_view name, float& v, Diag& d) {
    auto a = TryGetAttribute(attrs, name);
    if (!a || SvgIsBlank(*a)) {
        d.push_back("Missing required attribute '" + std::string(name) + "'");
        return false;
    }
    if (!SvgNumbers::TryParse(*a, v)) {
        d.push_back("Malformed value for attribute '" + std::string(name) + "'");
        return false;
    }
    return true;
}

// Quarter-turn angles in radians with y pointing down: top, right, bottom, left, and top again.
// The top appears twice, as -π/2 and 3π/2, so that the closing arc also runs forward by a quarter
// turn.
constexpr float kQ0 = -1.5707964f, kQ1 = 0.0f, kQ2 = 1.5707964f, kQ3 = 3.1415927f, kQ4 = 4.712389f;

std::optional<SvgSubPath> ExpandEllipse(float cx, float cy, float rx, float ry) {
    // A shape without extent draws nothing; this is no error, so no diagnostic is added.
    if (rx <= 0 || ry <= 0) return std::nullopt;
    // The start node lies at the top, where kQ0 points, as the first arc requires. Three arcs add
    // the right, bottom and left nodes and the fourth closes, giving four nodes in all.
    std::vector<SvgPathNode> nodes{SvgPathNode::Corner(cx, cy - ry)};
    AppendEllipseArc(nodes, cx, cy, rx, ry, kQ0, kQ1);
    AppendEllipseArc(nodes, cx, cy, rx, ry, kQ1, kQ2);
    AppendEllipseArc(nodes, cx, cy, rx, ry, kQ2, kQ3);
    CloseWithEllipseArc(nodes, cx, cy, rx, ry, kQ3, kQ4);
    return SvgSubPath{MakeList(std::move(nodes)), true, nullptr};
}

// Turns a basic shape into one subpath in its own coordinates, before any transform. Nothing is
// returned when a required attribute is unusable, which is reported, or when the shape has no
// area, which is not.
std::optional<SvgSubPath> TryExpand(std::string_view name, std::string_view attrs, Diag& d) {
    if (name == "rect") {
        const float x = OptionalNumber(attrs, "x"), y = OptionalNumber(attrs, "y");
        float w = 0, h = 0;
        if (!TryReadRequiredNumber(attrs, "width", w, d) || !TryReadRequiredNumber(attrs, "height", h, d))
            return std::nullopt;
        if (w <= 0 || h <= 0) return std::nullopt;
        float rx = 0, ry = 0;
        bool hasRx = false, hasRy = false;
        if (auto a = TryGetAttribute(attrs, "rx")) hasRx = SvgNumbers::TryParse(*a, rx);
        if (auto a = TryGetAttribute(attrs, "ry")) hasRy = SvgNumbers::TryParse(*a, ry);
        // A radius given alone serves for both axes. This must happen before the clamping, as each
        // axis has its own limit: a 100 × 20 rectangle with rx="30" gets ry 30 too, then keeps rx
        // at 30 while ry drops to 10.
        if (hasRx && !hasRy) ry = rx;
        if (hasRy && !hasRx) rx = ry;
        if (!hasRx && !hasRy) rx = ry = 0;
        rx = std::clamp(rx, 0.0f, w / 2);
        ry = std::clamp(ry, 0.0f, h / 2);
        std::vector<SvgPathNode> nodes;
        // If either radius is zero, after a negative one is clamped for instance, the corners are
        // square and four nodes are enough.
        if (rx <= 0 || ry <= 0) {
            nodes = {SvgPathNode::Corner(x, y), SvgPathNode::Corner(x + w, y), SvgPathNode::Corner(x + w, y + h),
                     SvgPathNode::Corner(x, y + h)};
        } else {
            // Runs from the left end of the top edge around through right, bottom and left. Each
            // straight edge ends in a corner node at the angle where the next arc starts, which
            // AppendEllipseArc relies on; the result has eight nodes.
            nodes.push_back(SvgPathNode::Corner(x + rx, y));
            nodes.push_back(SvgPathNode::Corner(x + w - rx, y));
            AppendEllipseArc(nodes, x + w - rx, y + ry, rx, ry, kQ0, kQ1);
            nodes.push_back(SvgPathNode::Corner(x + w, y + h - ry));
            AppendEllipseArc(nodes, x + w - rx, y + h - ry, rx, ry, kQ1, kQ2);
            nodes.push_back(SvgPathNode::Corner(x + rx, y + h));
            AppendEllipseArc(nodes, x + rx, y + h - ry, rx, ry, kQ2, kQ3);
            nodes.push_back(SvgPathNode::Corner(x, y + ry));
            CloseWithEllipseArc(nodes, x + rx, y + ry, rx, ry, kQ3, kQ4);
        }
        return SvgSubPath{MakeList(std::move(nodes)), true, nullptr};
    }
    if (name == "circle" || name == "ellipse") {
        const float cx = OptionalNumber(attrs, "cx"), cy = OptionalNumber(attrs, "cy");
        float rx = 0, ry = 0;
        if (name == "circle") {
            if (!TryReadRequiredNumber(attrs, "r", rx, d)) return std::nullopt;
            ry = rx;
        } else if (!TryReadRequiredNumber(attrs, "rx", rx, d) || !TryReadRequiredNumber(attrs, "ry", ry, d)) {
            return std::nullopt;
        }
        return ExpandEllipse(cx, cy, rx, ry);
    }
    if (name == "line") {
        std::vector<SvgPathNode> nodes{SvgPathNode::Corner(OptionalNumber(attrs, "x1"), OptionalNumber(attrs, "y1")),
                                       SvgPathNode::Corner(OptionalNumber(attrs, "x2"), OptionalNumber(attrs, "y2"))};
        // A line is left open, and any of its coordinates may be missing and count as 0.
        return SvgSubPath{MakeList(std::move(nodes)), false, nullptr};
    }
    if (name == "polyline" || name == "polygon") {
        auto points = TryGetAttribute(attrs, "points");
        if (!points || SvgIsBlank(*points)) {
            d.push_back("ExpandPoly: 'points' attribute is missing");
            return std::nullopt;
        }
        const std::vector<float> n = SvgDocumentParser::ReadNumbers(*points);
        if (n.size() < 4) {
            d.push_back("'points' requires at least two coordinate pairs");
            return std::nullopt;
        }
        std::vector<SvgPathNode> nodes;
        // Stopping at i + 1 drops a trailing number without a partner: five numbers give two
        // points.
        for (size_t i = 0; i + 1 < n.size(); i += 2) nodes.push_back(SvgPathNode::Corner(n[i], n[i + 1]));
        // The two shapes differ only here: a polygon is closed, a polyline stays open.
        return SvgSubPath{MakeList(std::move(nodes)), name == "polygon", nullptr};
    }
    return std::nullopt;
}

bool IsShapeName(std::string_view n) {
    return n == "path" || n == "rect" || n == "circle" || n == "ellipse" || n == "line" || n == "polyline" ||
           n == "polygon";
}
bool IsDefinitionName(std::string_view n) {
    return n == "defs" || n == "mask" || n == "marker" || n == "pattern" || n == "clipPath" || n == "linearGradient" ||
           n == "radialGradient";
}
bool IsUnsupportedName(std::string_view n) { return n == "use" || n == "text" || n == "image" || n == "foreignObject"; }

// A single-use parser over one markup text: Build moves the collected subpaths out, so Run is
// called once per object. It keeps only a view of the markup and a reference to the diagnostics,
// and both must outlive it.
class FlatParser {
public:
    FlatParser(std::string_view markup, Diag& d) : s_(markup), d_(d) {}

    std::shared_ptr<const SvgPathDocument> Run() {
        // The base scope holds the defaults and is never popped, so scopes_.back() is valid at
        // every point of the scan.
        scopes_.push_back(ScopeState{});
        size_t pos = 0;
        while (true) {
            const size_t lt = s_.find('<', pos);
            if (lt == std::string_view::npos) break;
            const size_t gt = FindTagEnd(s_, lt);
            if (gt == std::string_view::npos) {
                d_.push_back("Unterminated tag at end of document");
                break;
            }
            std::string_view tag = s_.substr(lt + 1, gt - lt - 1);
            pos = gt + 1;
            if (!tag.empty() && (tag[0] == '!' || tag[0] == '?')) {
                if (tag.starts_with("!--")) {
                    // A comment may contain ">", which would end it too early as an ordinary tag.
                    // So its end is searched for separately, and scanning resumes behind the
                    // "-->".
                    const size_t end = s_.find("-->", lt);
                    if (end == std::string_view::npos) {
                        d_.push_back("Unterminated comment");
                        break;
                    }
                    pos = end + 3;
                }
                continue;
            }
            if (!tag.empty() && tag[0] == '/') {
                if (open_.empty()) {
                    d_.push_back("Unbalanced closing tag ignored");
                } else {
                    // Closing tags are paired by nesting alone, without comparing names. The flag
                    // tells whether the element being closed had pushed a scope; popping for a
                    // shape would take away its parent's state.
                    if (open_.back() && scopes_.size() > 1) scopes_.pop_back();
                    open_.pop_back();
                }
                continue;
            }
            bool selfClosing = false;
            if (!tag.empty() && tag.back() == '/') {
                selfClosing = true;
                // The slash is removed before the name is split off, otherwise `<g/>` would be
                // read as an element named "g/".
                tag.remove_suffix(1);
            }
            size_t nameEnd = 0;
            while (nameEnd < tag.size() && SvgWhiteSpaceLength(tag, nameEnd) == 0) ++nameEnd;
            // A "<" followed directly by white space starts no element and is passed over.
            if (nameEnd == 0) continue;
            const std::string_view name = tag.substr(0, nameEnd);
            const std::string_view attrs = tag.substr(nameEnd);
            HandleElement(name, attrs, selfClosing, pos);
        }
        return Build();
    }

private:
    // Chooses what an element does to the scan. Every element that is not self-closing must either
    // push one entry on open_ or be skipped up to its closing tag, or later closing tags would pop
    // the wrong entries. The position is passed by reference so that skipping can move it.
    void HandleElement(std::string_view name, std::string_view attrs, bool selfClosing, size_t& pos) {
        // Nesting beyond this is dropped like unknown structure, so the
        // scope stack stays bounded.
        constexpr size_t kMaxOpen = 4096;
        if (name == "svg") {
            ReadSvgRoot(attrs);
            if (auto v = TryGetAttribute(attrs, "fill-rule")) fillRule_ = ParseFillRule(*v, d_);
            if (!selfClosing) Push(Derive(scopes_.back(), attrs, d_), kMaxOpen);
        } else if (name == "g" || name == "a" || name == "switch" || name == "symbol") {
            if (!selfClosing) Push(Derive(scopes_.back(), attrs, d_), kMaxOpen);
        } else if (IsShapeName(name)) {
            EmitShape(name, attrs);
            // The shape gets an entry for its closing tag but no scope, so children such as a
            // title don't change the state.
            if (!selfClosing) open_.push_back(false);
        } else if (IsDefinitionName(name)) {
            d_.push_back("Element <" + std::string(name) + "> is not rendered as editable geometry");
            // The whole content is passed over, so shapes inside a definition are not drawn as if
            // they stood in the document itself.
            if (!selfClosing) pos = SkipElement(name, pos);
        } else if (IsUnsupportedName(name)) {
            d_.push_back("Element <" + std::string(name) + "> is not supported by the path editor");
            if (!selfClosing) pos = SkipElement(name, pos);
        } else if (name == "style") {
            d_.push_back("<style> blocks are not interpreted; use presentation attributes");
            if (!selfClosing) pos = SkipElement(name, pos);
        } else if (!selfClosing) {
            // An unknown element is transparent: its own attributes are not read, and its children
            // are drawn with the state around it.
            Push(scopes_.back(), kMaxOpen);
        }
    }

    void Push(ScopeState scope, size_t maxOpen) {
        if (scopes_.size() >= maxOpen) {
            // At the limit the element still gets an entry, marked as having no scope, so its
            // closing tag stays paired. Its children use the deepest scope that was stored.
            open_.push_back(false);
            return;
        }
        scopes_.push_back(std::move(scope));
        open_.push_back(true);
    }

    // Takes the position just behind an opening tag and returns the one behind the matching
    // closing tag. Only tags of the same name are counted: a pattern within a pattern takes the
    // depth from 1 to 2, and two closing tags bring it to 0. If the end is missing, the end of the
    // markup is returned, which also finishes the main scan.
    size_t SkipElement(std::string_view name, size_t pos) {
        int depth = 1;
        while (depth > 0) {
            const size_t lt = s_.find('<', pos);
            if (lt == std::string_view::npos) return s_.size();
            const size_t gt = FindTagEnd(s_, lt);
            if (gt == std::string_view::npos) return s_.size();
            std::string_view tag = s_.substr(lt + 1, gt - lt - 1);
            pos = gt + 1;
            if (tag.empty() || tag[0] == '!' || tag[0] == '?' || tag.back() == '/') continue;
            if (tag[0] == '/') {
                // Trimming allows for white space before the bracket, as in `</defs >`.
                if (SvgTrim(tag.substr(1)) == name) --depth;
                continue;
            }
            size_t nameEnd = 0;
            while (nameEnd < tag.size() && SvgWhiteSpaceLength(tag, nameEnd) == 0) ++nameEnd;
            if (tag.substr(0, nameEnd) == name) ++depth;
        }
        return pos;
    }

    void ReadSvgRoot(std::string_view attrs) {
        if (auto vb = TryGetAttribute(attrs, "viewBox"); vb && !SvgIsBlank(*vb)) {
            const auto n = SvgDocumentParser::ReadNumbers(*vb);
            // Needs exactly four numbers and a positive size. Otherwise the flag stays unset, and
            // Build derives a view box from the other sources.
            if (n.size() == 4 && n[2] > 0 && n[3] > 0) {
                viewBox_ = {n[0], n[1], n[2], n[3]};
                viewBoxValid_ = true;
            } else {
                d_.push_back("Malformed viewBox '" + std::string(*vb) + "'");
            }
        }
        float v = 0;
        // A size in a unit TryReadLength refuses is treated as absent, so the document then has no
        // width or height.
        if (auto w = TryGetAttribute(attrs, "width"); w && TryReadLength(*w, v)) width_ = v;
        if (auto h = TryGetAttribute(attrs, "height"); h && TryReadLength(*h, v)) height_ = v;
    }

    void EmitShape(std::string_view name, std::string_view attrs) {
        std::vector<SvgSubPath> subs;
        if (name == "path") {
            auto dAttr = TryGetAttribute(attrs, "d");
            if (dAttr && !SvgIsBlank(*dAttr)) {
                std::vector<std::string> warnings;
                std::optional<std::string> error;
                // A path error is reported but does not end the shape: subpaths present in `subs`
                // at that point are still styled and added.
                if (!PathGrammar::TryParse(*dAttr, subs, warnings, error)) d_.push_back(*error);
                d_.insert(d_.end(), warnings.begin(), warnings.end());
            }
        } else {
            auto expanded = TryExpand(name, attrs, d_);
            // Leaving here also means that the style of a shape without geometry is never read and
            // adds no diagnostics.
            if (!expanded) return;
            subs.push_back(std::move(*expanded));
        }
        // One style object is shared by all subpaths of the element.
        const auto style = ResolveStyle(scopes_.back(), attrs, d_);
        SvgMatrix element = SvgMatrix::Identity();
        if (auto t = TryGetAttribute(attrs, "transform")) element = SvgTransformParser::Parse(*t, &d_);
        // The combined matrix is applied to the nodes themselves, so the finished document is in
        // root coordinates and carries no transforms.
        const SvgMatrix full = scopes_.back().Transform * element;
        for (auto& s : subs) {
            SvgSubPath mapped = SvgGeometry::Transform(s, full);
            mapped.Style = style;
            subPaths_.push_back(std::move(mapped));
        }
    }

    // Settles the view box in order of preference: a valid viewBox attribute, then width and
    // height with the origin at 0, then the box around all nodes, and finally the default.
    std::shared_ptr<const SvgPathDocument> Build() {
        auto doc = std::make_shared<SvgPathDocument>();
        if (!viewBoxValid_) {
            if (width_ && height_ && *width_ > 0 && *height_ > 0) {
                viewBox_ = {0, 0, *width_, *height_};
            } else {
                float minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
                bool any = false;
                for (const auto& s : subPaths_)
                    for (const auto& n : *s.Nodes) {
                        any = true;
                        minX = std::min(minX, n.Point.X);
                        minY = std::min(minY, n.Point.Y);
                        maxX = std::max(maxX, n.Point.X);
                        maxY = std::max(maxY, n.Point.Y);
                    }
                // Both extents must be positive. A single horizontal line from (0, 5) to (10, 5)
                // has no height, so the default view box stays.
                if (any && maxX - minX > 0 && maxY - minY > 0) viewBox_ = {minX, minY, maxX - minX, maxY - minY};
            }
        }
        doc->ViewBox = viewBox_;
        doc->Width = width_;
        doc->Height = height_;
        doc->SubPaths = MakeList(std::move(subPaths_));
        doc->FillRule = fillRule_;
        return doc;
    }

    std::string_view s_;
    Diag& d_;
    std::vector<ScopeState> scopes_;
    // One entry per element awaiting its closing tag, true if it pushed a scope. The number of
    // true entries is therefore always one less than the size of scopes_, which also holds the
    // base scope.
    std::vector<bool> open_;
    std::vector<SvgSubPath> subPaths_;
    SvgViewBox viewBox_ = SvgViewBox::Default();
    bool viewBoxValid_ = false;
    std::optional<float> width_, height_;
    SvgFillRule fillRule_ = SvgFillRule::NonZero;
};

}  // namespace

namespace SvgDocumentParser {

std::vector<float> ReadNumbers(std::string_view value) { return SvgNumbers::ReadList(value, IsAttributeSeparator); }

std::shared_ptr<const SvgPathDocument> Parse(std::string_view markup, std::vector<std::string>* diagnostics) {
    // Blank markup gives the empty document without running the parser or adding a diagnostic.
    if (SvgIsBlank(markup)) return SvgPathDocument::Empty();
    std::vector<std::string> local;
    // The parser needs a list to write to, so a caller who passes null gets a local one that is
    // discarded afterwards.
    return FlatParser(markup, diagnostics ? *diagnostics : local).Run();
}

}  // namespace SvgDocumentParser

namespace SvgDocumentWriter {

// Writes the document in a form that Parse can read again. Every subpath's DashArray must be
// non-null when it has a style and a stroke, since it is dereferenced without a check.
std::string Write(const SvgPathDocument& document) {
    std::string out;
    out.reserve(512);
    const auto num = [](float v) { return SvgNumbers::Format(v); };
    out += "<svg";
    AppendAttribute(out, "xmlns", "http://www.w3.org/2000/svg");
    AppendAttribute(out, "viewBox",
                    num(document.ViewBox.MinX) + " " + num(document.ViewBox.MinY) + " " + num(document.ViewBox.Width) +
                        " " + num(document.ViewBox.Height));
    if (document.Width) AppendAttribute(out, "width", num(*document.Width));
    if (document.Height) AppendAttribute(out, "height", num(*document.Height));
    // The fill rule belongs to the document as a whole, so it goes on the root element, where the
    // parser picks it up.
    AppendAttribute(out, "fill-rule", document.FillRule == SvgFillRule::EvenOdd ? "evenodd" : "nonzero");
    out += ">\n";
    for (const auto& s : *document.SubPaths) {
        if (s.Nodes->empty()) continue;
        out += "  <path d=\"";
        PathWriter::WriteSubPath(out, s);
        out.push_back('"');
        // A subpath without a style is written as a thin white outline with no fill, since leaving
        // the attributes out would give the SVG default of a black fill.
        if (!s.Style) {
            AppendAttribute(out, "fill", "none");
            AppendAttribute(out, "stroke", "#ffffff");
            AppendAttribute(out, "stroke-width", "1");
        } else {
            const SvgStyle& st = *s.Style;
            AppendAttribute(out, "fill", ColorHex(st.Fill));
            AppendAttribute(out, "stroke", ColorHex(st.Stroke));
            // Width, caps, joins and dashes have no effect without a stroke, so they are left out.
            if (st.Stroke) {
                AppendAttribute(out, "stroke-width", num(st.StrokeWidth));
                AppendAttribute(out, "stroke-linecap",
                                st.LineCap == SvgLineCap::Round    ? "round"
                                : st.LineCap == SvgLineCap::Square ? "square"
                                                                   : "butt");
                AppendAttribute(out, "stroke-linejoin",
                                st.LineJoin == SvgLineJoin::Round   ? "round"
                                : st.LineJoin == SvgLineJoin::Bevel ? "bevel"
                                                                    : "miter");
                if (!st.DashArray->empty()) {
                    std::string dashes;
                    for (float v : *st.DashArray) {
                        if (!dashes.empty()) dashes.push_back(' ');
                        dashes += num(v);
                    }
                    AppendAttribute(out, "stroke-dasharray", dashes);
                }
            }
            // An opacity of 1 is the SVG default and need not be written.
            if (st.Opacity < 1) AppendAttribute(out, "opacity", num(st.Opacity));
        }
        out += "/>\n";
    }
    out += "</svg>";
    return out;
}

}  // namespace SvgDocumentWriter

}  // namespace zamo::svg
