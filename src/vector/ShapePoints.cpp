/*
 * Builds the vertex lists that shapes are filled and stroked from, and turns points about a
 * centre. The generators hold no state and work on the unrotated shape, so rotation is applied to
 * their points afterwards. Vertices run in one continuous circuit, since a closed stroke joins
 * each to the next and the last to the first.
 */
#include "vector/ShapePoints.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/Numerics.h"

namespace zamo::vector::VectorOps {

namespace {

constexpr float Pi = std::numbers::pi_v<float>;

// Minimum and maximum that let a NaN through, as the box rules ask.
float MinNaN(float a, float b) { return std::isnan(a) || std::isnan(b) ? NAN : std::min(a, b); }
// std::max alone returns its first argument when either is NaN, so (1, NaN) would give 1 but (NaN,
// 1) NaN; the test makes argument order irrelevant.
float MaxNaN(float a, float b) { return std::isnan(a) || std::isnan(b) ? NAN : std::max(a, b); }

}  // namespace

PointF RotatePoint(float x, float y, float cx, float cy, float angle) {
    if (angle == 0.0f) return {x, y};
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    const float dx = x - cx;
    const float dy = y - cy;
    return {cx + dx * c - dy * s, cy + dx * s + dy * c};
}

std::array<PointF, 2> NormalizedRect(float x1, float y1, float x2, float y2) {
    return {PointF{MinNaN(x1, x2), MinNaN(y1, y2)}, PointF{MaxNaN(x1, x2), MaxNaN(y1, y2)}};
}

PointList GetEllipsePts(float cx, float cy, float rx, float ry) {
    // The count is capped so that a corrupt radius cannot ask for billions of
    // points; 6 points per pixel of rx + ry holds up to radii far beyond any
    // layer.
    constexpr int32_t MaxPoints = 1 << 16;
    // fmax drops a NaN, so a NaN radius still gives the minimum of 32 points, with NaN
    // coordinates. Radii 10 and 5 give 6 x 15 = 90 points.
    const float extent = std::fmax(1.0f, rx + ry);
    const int32_t n = std::clamp(SaturateToInt32(std::ceil(6.0 * static_cast<double>(extent))), 32, MaxPoints);
    PointList points;
    points.reserve(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
        const float a = static_cast<float>(i) * 2.0f * Pi / static_cast<float>(n);
        points.push_back({cx + rx * std::cos(a), cy + ry * std::sin(a)});
    }
    return points;
}

PointList GetRoundedRectPts(float left, float top, float right, float bottom, float radius) {
    PointList points;
    points.reserve(36);
    const std::array<PointF, 4> centres{PointF{right - radius, top + radius}, PointF{right - radius, bottom - radius},
                                        PointF{left + radius, bottom - radius}, PointF{left + radius, top + radius}};
    for (size_t corner = 0; corner < 4; ++corner) {
        // Corner 0 starts at -90 degrees, the top of its arc, and each later corner a quarter turn
        // on, so the order of the centres must match. A radius of 0 leaves nine equal points per
        // corner.
        const float start = -Pi / 2.0f + static_cast<float>(corner) * (Pi / 2.0f);
        for (int32_t i = 0; i <= 8; ++i) {
            const float a = start + static_cast<float>(i) * (Pi / 16.0f);
            points.push_back({centres[corner].X + radius * std::cos(a), centres[corner].Y + radius * std::sin(a)});
        }
    }
    return points;
}

PointList GetCrescentPts(float cx, float cy, float rx, float ry) {
    constexpr int32_t Steps = 64;
    const float start = -Pi / 5.0f;
    const float sweep = 7.0f * Pi / 5.0f;
    const auto angle = [&](int32_t i) { return start + (static_cast<float>(i) / Steps) * sweep; };
    PointList points;
    points.reserve(2 * (Steps + 1));
    for (int32_t i = 0; i <= Steps; ++i) points.push_back({cx + rx * std::cos(angle(i)), cy + ry * std::sin(angle(i))});
    const PointF first = points.front();
    const PointF last = points.back();
    const float icx = cx + 0.4f * rx;
    const float irx = 0.7f * rx;
    const float iry = 0.7f * ry;
    const auto inner = [&](float a) { return PointF{icx + irx * std::cos(a), cy + iry * std::sin(a)}; };
    const PointF s0 = inner(-Pi / 5.0f);
    const PointF s1 = inner(6.0f * Pi / 5.0f);
    // The inner arc is bent so that its ends meet the outer arc's: it runs
    // from the outer end back to the outer start, closing one crescent.
    for (int32_t i = Steps; i >= 0; --i) {
        // o falls from 1 to 0, so the first inner point lands on the outer end and the last on the
        // outer start. Halfway, half of each shift applies: (cx + 0.4 rx, cy + 0.7 ry) moves to
        // about (cx, cy + 0.52 ry).
        const float o = static_cast<float>(i) / Steps;
        const PointF p = inner(angle(i));
        points.push_back({p.X + (1.0f - o) * (first.X - s0.X) + o * (last.X - s1.X),
                          p.Y + (1.0f - o) * (first.Y - s0.Y) + o * (last.Y - s1.Y)});
    }
    return points;
}

PointList GetBubblePts(float cx, float cy, float rx, float ry) {
    PointList points;
    points.reserve(59);
    for (int32_t i = 0; i <= 64; ++i) {
        const float t = static_cast<float>(i) * 2.0f * Pi / 64.0f;
        const float d = t * 180.0f / Pi;
        if (d > 78.0f && d < 127.0f) continue;
        points.push_back({cx + rx * std::cos(t), cy + ry * std::sin(t)});
        // At 5.625 degrees a step, 13 (73.1) is the last point before the gap, and 14 to 22 are
        // skipped. The tail must go in here to keep outline order, so this index depends on the
        // step count and the gap.
        if (i == 13) {
            points.push_back({cx + 0.2f * rx, cy + 0.8f * ry});
            points.push_back({cx - 0.6f * rx, cy + 1.4f * ry});
            points.push_back({cx - 0.6f * rx, cy + 0.8f * ry});
        }
    }
    return points;
}

void RotateSvgPoints(Outline& outline, float x1, float y1, float x2, float y2, float angle) {
    if (angle == 0.0f) return;
    const float cx = (x1 + x2) / 2.0f;
    const float cy = (y1 + y2) / 2.0f;
    // The centre is the box's, not each list's own, so all contours turn as one piece.
    for (PointList& list : outline)
        for (PointF& p : list) p = RotatePoint(p.X, p.Y, cx, cy, angle);
}

}  // namespace zamo::vector::VectorOps
