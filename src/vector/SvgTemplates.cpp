/*
 * Builds small SVG documents whose single path is drawn against a 1 x 1 view box, either from a
 * named template or from an outline. CreateSvg looks the name up in a constant table, where each
 * row holds a function that returns fixed path data or computes it, in some cases from the
 * parameters. FromOutline scales its points to the unit box and uses the same wrappers. Nothing is
 * kept between calls but an empty parameter map.
 */
#include "vector/SvgTemplates.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "core/NumberText.h"
#include "core/Numerics.h"
#include "core/Unicode.h"

namespace zamo::vector::SvgTemplates {

namespace {

using Parameters = std::map<std::string, float, std::less<>>;

constexpr float TwoPi = 6.2831855f;
constexpr float HalfPi = 1.5707964f;

std::string F3(float v) { return FormatFixed(static_cast<double>(v), 3); }
std::string Pair(float x, float y) { return F3(x) + "," + F3(y); }

// The path data goes into the attribute unescaped, so it must hold no quotes or markup characters.
std::string Wrap(std::string_view pathData) {
    return std::string(R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 1 1"><path d=")") +
           std::string(pathData) + R"("/></svg>)";
}

// With even-odd filling, a contour inside another cuts a hole whichever way it is drawn.
std::string WrapEvenOdd(std::string_view pathData) {
    return std::string(R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 1 1"><path fill-rule="evenodd" d=")") +
           std::string(pathData) + R"("/></svg>)";
}

std::string WrapCompound(std::string_view outer, std::string_view inner) {
    return WrapEvenOdd(std::string(outer) + " " + std::string(inner));
}

// Vertex i of n at angle i * 2pi / n + offset, radius by index.
template <typename RadiusOf>
std::string Polygon(int32_t n, float offset, RadiusOf radiusOf) {
    std::string path;
    for (int32_t i = 0; i < n; ++i) {
        // With y pointing down, an offset of -HalfPi puts vertex 0 at the top; for radius 0.48
        // that is (0.5, 0.02). Growing i runs clockwise on screen.
        const float angle = static_cast<float>(i) * TwoPi / static_cast<float>(n) + offset;
        const float r = radiusOf(i);
        path += i == 0 ? "M " : " L ";
        path += Pair(std::cos(angle) * r + 0.5f, std::sin(angle) * r + 0.5f);
    }
    return path + " Z";
}

std::string RegularPolygonSvg(int32_t sides) {
    return Wrap(Polygon(std::max(3, sides), -HalfPi, [](int32_t) { return 0.48f; }));
}

std::string StarSvg(int32_t points, float innerRadius) {
    // The parameter is a share of the outer radius 0.5, so 0.5 gives 0.25. The floor keeps the
    // inner vertices off the centre and also takes NaN, because std::max returns its first
    // argument when the comparison fails.
    const float inner = 0.5f * std::max(0.05f, innerRadius);
    return Wrap(Polygon(2 * std::max(3, points), -HalfPi, [&](int32_t i) { return i % 2 == 0 ? 0.5f : inner; }));
}

std::string GearSvg(int32_t teeth) {
    // Four vertices make a tooth: 0 and 3 at radius 0.38, 1 and 2 at 0.5. Eight teeth give 32
    // vertices.
    return Wrap(
        Polygon(4 * std::max(4, teeth), 0.0f, [](int32_t i) { return i % 4 == 1 || i % 4 == 2 ? 0.5f : 0.38f; }));
}

std::string ArrowSvg(bool thick) {
    // Half the shaft's height: thick runs from 0.38 to 0.62, thin from 0.44 to 0.56, while the
    // head is the same for both.
    const float h = thick ? 0.12f : 0.06f;
    const std::string a = F3(0.5f - h);
    const std::string b = F3(0.5f + h);
    const std::string x = F3(0.7f);
    return Wrap("M 0," + a + " L " + x + "," + a + " L " + x + "," + F3(0.1f) + " L 1,0.5 L " + x + "," + F3(0.9f) +
                " L " + x + "," + b + " L 0," + b + " Z");
}

// A circle of four cubic quarter arcs from its top point, clockwise on
// screen or against it.
std::string Circle(float r, bool clockwise) {
    // The fraction of the radius at which cubic control points bring a quarter arc very close to a
    // circle.
    constexpr float k = 0.5523f;
    const float c = 0.5f;
    // Mirrors the circle left to right, which reverses its direction while the start stays at the
    // top.
    const float s = clockwise ? 1.0f : -1.0f;
    // The four quarter points after the top, in drawing order.
    const std::array<std::pair<float, float>, 4> ends{{{c + s * r, c}, {c, c + r}, {c - s * r, c}, {c, c - r}}};
    std::string path = "M " + Pair(c, c - r);
    std::pair<float, float> from{c, c - r};
    for (const auto& to : ends) {
        // Tangents: at a top or bottom point horizontal, at a side vertical.
        const bool fromHorizontalTangent = from.first == c;
        // With r = 0.48 the first clockwise arc runs from (0.5, 0.02) to (0.98, 0.5), with control
        // points near (0.765, 0.02) and (0.98, 0.235). The exact comparison with c works because
        // top and bottom points store c itself.
        const std::pair<float, float> c1 = fromHorizontalTangent
                                               ? std::pair{from.first + (to.first - from.first) * k, from.second}
                                               : std::pair{from.first, from.second + (to.second - from.second) * k};
        const std::pair<float, float> c2 = fromHorizontalTangent
                                               ? std::pair{to.first, to.second + (from.second - to.second) * k}
                                               : std::pair{to.first + (from.first - to.first) * k, to.second};
        path += " C " + Pair(c1.first, c1.second) + " " + Pair(c2.first, c2.second) + " " + Pair(to.first, to.second);
        from = to;
    }
    return path + " Z";
}

// The circles run opposite ways, so the hole would stay open under the nonzero rule as well.
std::string RingSvg() { return WrapCompound(Circle(0.48f, true), Circle(0.25f, false)); }

float Parameter(const Parameters& parameters, std::string_view name, float fallback) {
    const auto it = parameters.find(name);
    return it == parameters.end() ? fallback : it->second;
}

// A whole count of at least the minimum; NaN gives the minimum.
int32_t Count(const Parameters& parameters, std::string_view name, int32_t fallback, int32_t minimum) {
    const auto it = parameters.find(name);
    // A missing parameter takes the fallback without a check against the minimum.
    if (it == parameters.end()) return fallback;
    if (std::isnan(it->second)) return minimum;
    // Compared as double, which holds every int32 exactly; 2 points with a minimum of 3 give 3.
    return SaturateToInt32(std::max(static_cast<double>(minimum), static_cast<double>(it->second)));
}

// Make is a plain function pointer, so the lambdas in the table cannot capture anything.
struct Entry {
    const char* Kind;
    std::string (*Make)(const Parameters&);
};

#define ZAMO_SIMPLE(data) [](const Parameters&) { return Wrap(data); }

// Kinds must be lower case, since they are compared with a lower-cased key. The size must equal
// the number of rows: a larger one would leave a null Kind for CreateSvg to compare with.
constexpr std::array<Entry, 22> Table{{
    {"arrow", [](const Parameters& p) { return ArrowSvg(Parameter(p, "thick", 0) > 0.5f); }},
    {"star", [](const Parameters& p) { return StarSvg(Count(p, "points", 5, 3), Parameter(p, "inner_radius", 0.5f)); }},
    {"rhombus", ZAMO_SIMPLE("M 0.5,0 L 1,0.5 L 0.5,1 L 0,0.5 Z")},
    {"diamond", ZAMO_SIMPLE("M 0.5,0 L 1,0.5 L 0.5,1 L 0,0.5 Z")},
    {"cylinder", ZAMO_SIMPLE("M 0.1,0.2 C 0.1,0.08 0.9,0.08 0.9,0.2 L 0.9,0.8 C 0.9,0.92 0.1,0.92 0.1,0.8 Z")},
    {"heart", ZAMO_SIMPLE("M 0.5,0.8 L 0.15,0.45 C 0.02,0.32 0.05,0.1 0.25,0.1 C 0.38,0.1 0.46,0.2 0.5,0.26 C "
                          "0.54,0.2 0.62,0.1 0.75,0.1 C 0.95,0.1 0.98,0.32 0.85,0.45 Z")},
    {"bubble", ZAMO_SIMPLE("M 0.1,0.15 L 0.9,0.15 C 0.95,0.15 0.95,0.7 0.9,0.7 L 0.35,0.7 L 0.2,0.9 L 0.25,0.7 L "
                           "0.1,0.7 C 0.05,0.7 0.05,0.15 0.1,0.15 Z")},
    {"gear", [](const Parameters& p) { return GearSvg(Count(p, "teeth", 8, 4)); }},
    {"cross", ZAMO_SIMPLE("M 0.35,0 L 0.65,0 L 0.65,0.35 L 1,0.35 L 1,0.65 L 0.65,0.65 L 0.65,1 L 0.35,1 L "
                          "0.35,0.65 L 0,0.65 L 0,0.35 L 0.35,0.35 Z")},
    {"crescent", ZAMO_SIMPLE("M 0.5,0.05 C 0.75,0.05 0.95,0.25 0.95,0.5 C 0.95,0.75 0.75,0.95 0.5,0.95 C 0.68,0.85 "
                             "0.8,0.68 0.8,0.5 C 0.8,0.32 0.68,0.15 0.5,0.05 Z")},
    {"bolt", ZAMO_SIMPLE("M 0.55,0 L 0.15,0.55 L 0.45,0.55 L 0.35,1 L 0.85,0.45 L 0.55,0.45 Z")},
    {"arrow4", ZAMO_SIMPLE("M 0.5,0 L 0.6,0.35 L 0.53,0.35 L 0.53,0.47 L 0.65,0.47 L 0.65,0.4 L 1,0.5 L 0.65,0.6 L "
                           "0.65,0.53 L 0.53,0.53 L 0.53,0.65 L 0.6,0.65 L 0.5,1 L 0.4,0.65 L 0.47,0.65 L 0.47,0.53 "
                           "L 0.35,0.53 L 0.35,0.6 L 0,0.5 L 0.35,0.4 L 0.35,0.47 L 0.47,0.47 L 0.47,0.35 L 0.4,0.35 "
                           "Z")},
    {"triangle", ZAMO_SIMPLE("M 0.5,0.05 L 0.95,0.95 L 0.05,0.95 Z")},
    {"right-triangle", ZAMO_SIMPLE("M 0.05,0.95 L 0.95,0.95 L 0.05,0.05 Z")},
    {"pentagon", [](const Parameters&) { return RegularPolygonSvg(5); }},
    {"hexagon", [](const Parameters&) { return RegularPolygonSvg(6); }},
    {"octagon", [](const Parameters&) { return RegularPolygonSvg(8); }},
    {"parallelogram", ZAMO_SIMPLE("M 0.2,0.05 L 0.95,0.05 L 0.8,0.95 L 0.05,0.95 Z")},
    {"trapezoid", ZAMO_SIMPLE("M 0.25,0.05 L 0.75,0.05 L 0.95,0.95 L 0.05,0.95 Z")},
    {"semicircle", ZAMO_SIMPLE("M 0.05,0.55 C 0.05,0.28 0.22,0.05 0.5,0.05 C 0.78,0.05 0.95,0.28 0.95,0.55 Z")},
    {"oval", ZAMO_SIMPLE("M 0.5,0.15 C 0.78,0.15 0.95,0.32 0.95,0.5 C 0.95,0.68 0.78,0.85 0.5,0.85 C 0.22,0.85 "
                         "0.05,0.68 0.05,0.5 C 0.05,0.32 0.22,0.15 0.5,0.15 Z")},
    {"ring", [](const Parameters&) { return RingSvg(); }},
}};

#undef ZAMO_SIMPLE

}  // namespace

// Case in the kind does not matter; an unknown kind gives an empty string, and null parameters
// leave the templates on their fallbacks.
std::string CreateSvg(std::string_view kind, const Parameters* parameters) {
    static const Parameters none;
    const std::string key = ToLowerInvariant(kind);
    for (const Entry& entry : Table)
        if (key == entry.Kind) return entry.Make(parameters ? *parameters : none);
    return "";
}

std::string FromOutline(const Outline& outline) {
    float left = std::numeric_limits<float>::infinity(), top = left;
    float right = -left, bottom = -left;
    size_t lists = 0;
    for (const PointList& points : outline) {
        if (points.size() < 2) continue;
        ++lists;
        for (const PointF& p : points) {
            // One non-finite point rejects the whole outline, but points of lists too short to
            // draw are not looked at.
            if (!std::isfinite(p.X) || !std::isfinite(p.Y)) return {};
            left = std::min(left, p.X), right = std::max(right, p.X);
            top = std::min(top, p.Y), bottom = std::max(bottom, p.Y);
        }
    }
    const float width = right - left, height = bottom - top;
    // An outline flat in either direction has no box to scale by and would divide by zero below.
    if (lists == 0 || !(width > 0) || !(height > 0)) return {};
    std::string path;
    for (const PointList& points : outline) {
        // Must skip the same lists as the loop above, whose bounds and count leave them out.
        if (points.size() < 2) continue;
        for (size_t i = 0; i < points.size(); ++i) {
            path += i == 0 ? (path.empty() ? "M " : " M ") : " L ";
            // Each axis is scaled by itself, so proportions are not kept: with x from 10 to 30, 15
            // becomes 5 / 20 = 0.25.
            path += Pair((points[i].X - left) / width, (points[i].Y - top) / height);
        }
        path += " Z";
    }
    return lists > 1 ? WrapEvenOdd(path) : Wrap(path);
}

std::vector<std::pair<std::string, std::string>> AllTemplates() {
    std::vector<std::pair<std::string, std::string>> all;
    all.reserve(Table.size());
    // Each kind goes back through CreateSvg, so a row whose kind is not lower case would be listed
    // with an empty document.
    for (const Entry& entry : Table) all.emplace_back(entry.Kind, CreateSvg(entry.Kind));
    return all;
}

}  // namespace zamo::vector::SvgTemplates
