/*
 * Measures a polyline once into a table of running lengths and looks up a point and a direction in
 * it for the characters of a text. Layout moves a pen along by the caller's advances and hands
 * each distance to Place, which clamps it to the path and lets Resolve interpolate within a
 * segment. MeasureLength reads the same table, so its result agrees with the length Layout works
 * against. Nothing is kept between calls.
 */
#include "svg/SvgTextOnPath.h"

#include <cmath>

#include "core/Errors.h"

namespace zamo::svg::SvgTextOnPath {

namespace {

// Parallel arrays: cumulative[i] is the length from the first point to point i. Points (0,0),
// (3,4), (3,10) give 0, 5, 11 and a total of 11.
struct Distances {
    std::vector<float> xs, ys, cumulative;
    float total = 0;
};

// Expects an empty d. Only consecutive repeats are dropped, so a path may come back to an earlier
// point; fewer than two distinct points leave d empty.
bool TryBuildDistances(const std::vector<SvgPoint>& points, Distances& d) {
    for (const auto& p : points) {
        if (!d.xs.empty() && d.xs.back() == p.X && d.ys.back() == p.Y) continue;
        d.xs.push_back(p.X);
        d.ys.push_back(p.Y);
    }
    if (d.xs.size() < 2) {
        d = {};
        return false;
    }
    d.cumulative.push_back(0);
    for (size_t i = 1; i < d.xs.size(); ++i) {
        const float dx = d.xs[i] - d.xs[i - 1], dy = d.ys[i] - d.ys[i - 1];
        d.cumulative.push_back(d.cumulative.back() + std::sqrt(dx * dx + dy * dy));
    }
    d.total = d.cumulative.back();
    return true;
}

constexpr float kDegrees = 180.0f / 3.1415927f;

// Needs at least two points. The first segment whose end reaches the distance wins, so at a corner
// the incoming direction counts.
void Resolve(const Distances& d, float at, float& x, float& y, float& angle) {
    for (size_t i = 0; i + 1 < d.xs.size(); ++i) {
        if (d.cumulative[i + 1] < at) continue;
        const float length = d.cumulative[i + 1] - d.cumulative[i];
        float t = 0;
        angle = 0;
        if (length > 0) {
            t = (at - d.cumulative[i]) / length;
            angle = std::atan2(d.ys[i + 1] - d.ys[i], d.xs[i + 1] - d.xs[i]) * kDegrees;
        }
        x = d.xs[i] + t * (d.xs[i + 1] - d.xs[i]);
        y = d.ys[i] + t * (d.ys[i + 1] - d.ys[i]);
        return;
    }
    const size_t n = d.xs.size();
    x = d.xs[n - 1];
    y = d.ys[n - 1];
    const float dx = d.xs[n - 1] - d.xs[n - 2], dy = d.ys[n - 1] - d.ys[n - 2];
    angle = dx == 0 && dy == 0 ? 0.0f : std::atan2(dy, dx) * kDegrees;
}

SvgTextOnPathGlyph Place(const Distances& d, int32_t index, float at) {
    SvgTextOnPathGlyph g;
    g.CharacterIndex = index;
    // Judged before the clamp: on a path of length 10 a pen at 12 stands at the end point with
    // OnPath false. The small tolerance absorbs rounding in the summed lengths.
    g.OnPath = at >= -0.0001f && at <= d.total + 0.0001f;
    at = at < 0 ? 0.0f : (at > d.total ? d.total : at);
    Resolve(d, at, g.X, g.Y, g.AngleDegrees);
    return g;
}

}  // namespace

bool TryParseMethod(const std::optional<std::string>& text, int& method) {
    // Set before the checks, so an unknown word still leaves 0 behind along with the false result.
    method = 0;
    if (!text || text->empty() || *text == "align") return true;
    if (*text == "stretch") {
        method = 1;
        return true;
    }
    return false;
}

bool TryParseSpacing(const std::optional<std::string>& text, int& spacing) {
    spacing = 0;
    // SVG's own keywords are auto and exact; the lengthAdjust words are kept
    // for markup stored with them.
    if (!text || text->empty() || *text == "spacing" || *text == "auto" || *text == "exact") return true;
    if (*text == "spacingAndGlyphs") {
        spacing = 1;
        return true;
    }
    return false;
}

float MeasureLength(const std::vector<SvgPoint>& path) {
    Distances d;
    return TryBuildDistances(path, d) ? d.total : 0.0f;
}

std::vector<SvgTextOnPathGlyph> Layout(const std::u16string& text, const std::vector<SvgPoint>& path, int method,
                                       const std::function<float(char16_t)>& advance, float startOffset,
                                       float letterSpacing) {
    if (!advance) throw ArgumentNullError("advance");
    std::vector<SvgTextOnPathGlyph> glyphs(text.size());
    Distances d;
    if (!TryBuildDistances(path, d) || !(d.total > 0)) {
        for (size_t i = 0; i < text.size(); ++i) glyphs[i] = {static_cast<int32_t>(i), 0, 0, 0, false};
        return glyphs;
    }
    // Stretching scales the distances between characters, not the glyphs. Three advances of 10
    // with spacing 2 are 34 long, as no spacing follows the last; on a path of 78 from offset 10
    // the factor is 68 / 34 = 2 and the pens are 10, 34 and 58.
    if (method == 1) {
        float natural = 0;
        for (size_t i = 0; i < text.size(); ++i)
            natural += advance(text[i]) + (i + 1 < text.size() ? letterSpacing : 0);
        const float available = d.total - startOffset;
        const float factor = natural > 0 && available > 0 ? available / natural : 0.0f;
        float sum = 0;
        for (size_t i = 0; i < text.size(); ++i) {
            glyphs[i] = Place(d, static_cast<int32_t>(i), startOffset + sum * factor);
            sum += advance(text[i]) + letterSpacing;
        }
        return glyphs;
    }
    float pen = startOffset;
    for (size_t i = 0; i < text.size(); ++i) {
        glyphs[i] = Place(d, static_cast<int32_t>(i), pen);
        pen += advance(text[i]) + letterSpacing;
    }
    return glyphs;
}

}  // namespace zamo::svg::SvgTextOnPath
