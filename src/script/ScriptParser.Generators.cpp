/*
 * Computes the points, strokes and colours behind the drawing commands: strokes from a point list,
 * Bezier samples, scattered and wiggled points, and gradient bands. The results depend on the
 * arguments alone, with hashes of an index in place of a random source, so the same script gives
 * the same picture. BuildStrokes takes its points as they come, whereas ApplyWiggle and
 * GradientBands use the canvas size and return fractions of it within 0 to 1. Impossible counts
 * throw ArgumentOutOfRangeError and bad colours ScriptParseException.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/Errors.h"
#include "script/ScriptParseException.h"
#include "script/ScriptParser.h"
#include "script/ScriptText.h"

namespace zamo::ScriptParser {

namespace {

// The upper 32 bits of a wrapping 64-bit product, as a fraction of 2^32.
float HashFraction(uint64_t value, uint64_t multiplier) {
    const uint64_t product = value * multiplier;
    // The factor is 2^-32. The result lies in 0 to 1 with both ends possible, since the largest
    // 32-bit values round up to 2^32 as a float. Value 0 gives 0 for any multiplier.
    return static_cast<float>(static_cast<uint32_t>(product >> 32)) * 2.3283064365386963e-10f;
}

PaintStrokeAction StrokeOf(std::vector<ScriptPoint> points, const ScriptParserState& state, float opacity,
                           float spacing) {
    return PaintStrokeAction{std::move(points), state.Color, state.BrushStyle, state.Size,
                             opacity,           spacing,     state.Hardness};
}

// Returns -1 for anything but a hex digit; callers must test for it before combining digits.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Writes the low eight bits as two upper-case digits: 200 becomes "C8".
void AppendHexByte(std::string& out, uint32_t byte) {
    static constexpr char digits[] = "0123456789ABCDEF";
    out += digits[(byte >> 4) & 0xF];
    out += digits[byte & 0xF];
}

}  // namespace

// A stroke has a single opacity, so a changing pressure needs a stroke for each segment, while
// constant pressure fits in one. No points give no actions.
std::vector<ScriptAction> BuildStrokes(std::span<const ScriptPoint> points, const ScriptParserState& state) {
    std::vector<ScriptAction> actions;
    const size_t n = points.size();
    if (n == 0) return actions;
    if (n == 1) {
        // With one point there is no way to go from start to end pressure, so only PressureStart
        // counts, and the spacing is fixed.
        actions.emplace_back(StrokeOf({points[0]}, state, state.Opacity * state.PressureStart, 0.01f));
    } else if (state.PressureStart == state.PressureEnd) {
        actions.emplace_back(
            StrokeOf({points.begin(), points.end()}, state, state.Opacity * state.PressureStart, state.Spacing));
    } else {
        actions.reserve(n - 1);
        const float last = static_cast<float>(n - 1);
        for (size_t i = 0; i + 1 < n; ++i) {
            // A segment takes the pressure of its first point. Five points from 0 to 1 give the
            // four segments 0, 0.25, 0.5 and 0.75.
            const float factor =
                (state.PressureEnd - state.PressureStart) * (static_cast<float>(i) / last) + state.PressureStart;
            // Neighbouring strokes share a point, which keeps the path joined.
            actions.emplace_back(StrokeOf({points[i], points[i + 1]}, state,
                                          ScriptText::Clamp01(factor * state.Opacity), state.Spacing));
        }
    }
    return actions;
}

std::vector<ScriptPoint> BezierSample(ScriptPoint p0, ScriptPoint p1, ScriptPoint p2, ScriptPoint p3, int32_t steps) {
    // Zero steps would divide by zero when t is computed.
    if (steps < 1) throw ArgumentOutOfRangeError("steps");
    std::vector<ScriptPoint> points;
    // One more point than steps, because both ends are included.
    points.reserve(static_cast<size_t>(steps) + 1);
    const float count = static_cast<float>(steps);
    for (int32_t i = 0; i <= steps; ++i) {
        const float t = static_cast<float>(i) / count;
        const float u = 1 - t;
        // The four weights add up to 1; at t = 0.5 they are 0.125, 0.375, 0.375 and 0.125. At t =
        // 0 only p0 counts and at t = 1 only p3, so the curve meets its ends.
        const float a = u * u * u;
        const float b = 3 * u * u * t;
        const float c = 3 * u * t * t;
        const float d = t * t * t;
        points.push_back({a * p0.X + b * p1.X + c * p2.X + d * p3.X, a * p0.Y + b * p1.Y + c * p2.Y + d * p3.Y});
    }
    return points;
}

std::vector<ScriptPoint> PseudoScatter(int32_t count, float left, float top, float width, float height) {
    if (count < 0) throw ArgumentOutOfRangeError("count");
    std::vector<ScriptPoint> points;
    points.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        // Steps of the golden ratio's fraction spread the points without a visible grid: index 1
        // gives fx 0.618 and fy 0.382, index 2 gives 0.236 and 0.764.
        const float g = static_cast<float>(i) * 0.618034f;
        const float fx = std::fmod(g, 1.0f);
        const float fy = std::fmod(g * 0.618034f, 1.0f);
        const auto index = static_cast<uint64_t>(i);
        const float s1 = HashFraction(index, 0x9E3779B97F4A7C15ull);
        const float s2 = HashFraction(index, 0x9E3779B1ull);
        // The offset is 70 percent golden-ratio step and 30 percent hash; left is split 0.7 and
        // 0.3 as well, so it counts once in total. At index 0 the fractions are zero and the point
        // lies on the box's corner.
        const float px = ((fx * width + left) * 0.7f + (width * s1) * 0.3f) + left * 0.3f;
        const float py = (0.7f * (fy * height + top) + (height * s2) * 0.3f) + 0.3f * top;
        points.push_back({px, py});
    }
    return points;
}

ScriptPoint WigglePoint(uint64_t seed, float x, float y, float amount) {
    // Written as a negation so that NaN also returns the point unmoved.
    if (!(amount > 0)) return {x, y};
    const float ha = HashFraction(seed, 0x9E3779B97F4A7C15ull);
    const float hb = HashFraction(seed, 0x85A308D3ull);
    // Maps a fraction from 0..1 to -1..1, so neither axis moves by more than amount: 0.75 with
    // amount 10 shifts by +5.
    return {x + ((ha - 0.5f) * 2) * amount, y + amount * ((hb - 0.5f) * 2)};
}

void ApplyWiggle(std::vector<ScriptPoint>& points, float amount, float canvasWidth, float canvasHeight) {
    if (!(amount > 0)) return;
    for (size_t i = 0; i < points.size(); ++i) {
        // The points are canvas fractions but amount is in pixels, hence the scaling there and
        // back. Seeds start at 1 because seed 0 hashes to 0 and would shift the point by the full
        // -amount on both axes.
        const ScriptPoint moved = WigglePoint(i + 1, points[i].X * canvasWidth, points[i].Y * canvasHeight, amount);
        points[i] = {ScriptText::Clamp01(moved.X / canvasWidth), ScriptText::Clamp01(moved.Y / canvasHeight)};
    }
}

RgbComponents HexToRgbaComponents(std::string_view hex) {
    while (!hex.empty() && hex.front() == '#') hex.remove_prefix(1);
    // Eight digits are accepted, but the last two are neither checked nor returned.
    if (hex.size() != 6 && hex.size() != 8) throw ScriptParseException("invalid hex color '" + std::string(hex) + "'");
    float channels[3];
    for (int k = 0; k < 3; ++k) {
        const int high = HexDigit(hex[2 * k]);
        const int low = HexDigit(hex[2 * k + 1]);
        if (high < 0 || low < 0) throw ScriptParseException("invalid hex color digits");
        channels[k] = static_cast<float>(high * 16 + low);
    }
    return {channels[0], channels[1], channels[2]};
}

// Yields "#" and six digits without alpha, so GradientBands can append its own. Fraction 0 gives
// a, 1 gives b.
std::string InterpolateHex(std::string_view a, std::string_view b, float fraction) {
    const RgbComponents from = HexToRgbaComponents(a);
    const RgbComponents to = HexToRgbaComponents(b);
    const auto mix = [fraction](float x, float y) {
        return static_cast<uint32_t>(ScriptText::ToInt32((y - x) * fraction + x)) & 0xFF;
    };
    std::string out = "#";
    AppendHexByte(out, mix(from.R, to.R));
    AppendHexByte(out, mix(from.G, to.G));
    AppendHexByte(out, mix(from.B, to.B));
    return out;
}

std::vector<ScriptAction> GradientBands(ScriptPoint start, ScriptPoint end, std::span<const std::string> stops,
                                        int32_t bands, float opacity, float canvasWidth, float canvasHeight) {
    if (bands < 0) throw ArgumentOutOfRangeError("bands");
    if (stops.size() < 2) throw ScriptParseException("gradient requires at least 2 color stops");
    float x1 = start.X, y1 = start.Y, x2 = end.X, y2 = end.Y;
    const float dx = x2 - x1;
    const float dy = y2 - y1;
    // Bands run along the longer side; a tie goes to X.
    const bool alongY = std::fabs(dy) > std::fabs(dx);
    // A level line has no height to fill, so the bands take the full canvas height: 100,50 to
    // 300,50 fills the columns from 100 to 300.
    if (!alongY && std::fabs(dy) < 0.001f) {
        y1 = 0;
        y2 = canvasHeight;
    }
    if (alongY && std::fabs(dx) < 0.001f) {
        x1 = 0;
        x2 = canvasWidth;
    }
    const float alphaValue = std::clamp(opacity * 255.0f, 0.0f, 255.0f);
    std::string alpha;
    // The cast drops the fraction: opacity 0.5 gives 127.5, then 127, then "7F".
    AppendHexByte(alpha, static_cast<uint32_t>(alphaValue));
    const int32_t segments = static_cast<int32_t>(stops.size()) - 1;
    std::vector<ScriptAction> actions;
    actions.reserve(static_cast<size_t>(bands));
    const float n = static_cast<float>(bands);
    for (int32_t i = 0; i < bands; ++i) {
        const float t0 = static_cast<float>(i) / n;
        const float t1 = static_cast<float>(i + 1) / n;
        // The band's centre, measured in colour segments. Three stops and four bands give 0.25,
        // 0.75, 1.25 and 1.75: k is the whole part and the rest is the mix.
        const float pos = ((t0 + t1) * 0.5f) * static_cast<float>(segments);
        // Should rounding lift pos to segments, the limit keeps stops[k + 1] inside the list.
        const int32_t k = std::min(ScriptText::ToInt32(pos), segments - 1);
        std::string colour = InterpolateHex(stops[k], stops[k + 1], pos - static_cast<float>(k)) + alpha;
        FillRasterRectAction band;
        if (alongY) {
            band = {x1 / canvasWidth, (y1 + t0 * dy) / canvasHeight, x2 / canvasWidth, (y1 + t1 * dy) / canvasHeight,
                    std::move(colour)};
        } else {
            band = {(x1 + t0 * dx) / canvasWidth, y1 / canvasHeight, (x1 + t1 * dx) / canvasWidth, y2 / canvasHeight,
                    std::move(colour)};
        }
        // Clamping comes after the colour is chosen, so a gradient that runs off the canvas is cut
        // and not squeezed.
        band.X1 = ScriptText::Clamp01(band.X1);
        band.Y1 = ScriptText::Clamp01(band.Y1);
        band.X2 = ScriptText::Clamp01(band.X2);
        band.Y2 = ScriptText::Clamp01(band.Y2);
        actions.emplace_back(std::move(band));
    }
    return actions;
}

}  // namespace zamo::ScriptParser
