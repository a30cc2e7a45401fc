/*
 * Turns a contour, a handful of control points, into a curve over 0..1 and reads values from it.
 * The points are sorted and thinned, a natural cubic spline is solved through them, and each
 * position is evaluated on its segment. ContourCurveLut does this for a whole table, which
 * SampleContourLut and IsLinearContourLut then read; ContourLookup does it for a single position.
 * With no usable points, both builders fall back to the identity.
 */
#include <algorithm>
#include <cmath>

#include "core/Errors.h"
#include "fx/EmbossRelief.h"

namespace zamo::EmbossRelief {
namespace {

// The points sorted by x, stably. Points with a non-finite coordinate are
// left out: they have no place in the order and no value to give.
std::vector<PointF> SortedPoints(const ContourCurve& contour) {
    std::vector<PointF> sorted;
    for (const PointF& p : contour.Points)
        if (std::isfinite(p.X) && std::isfinite(p.Y)) sorted.push_back(p);
    std::stable_sort(sorted.begin(), sorted.end(), [](const PointF& a, const PointF& b) { return a.X < b.X; });
    return sorted;
}

// The sorted points with near duplicates dropped.
std::vector<PointF> KeptPoints(const std::vector<PointF>& sorted) {
    std::vector<PointF> kept;
    for (const PointF& p : sorted) {
        // The gap is measured from the last kept point, not the last one seen, and the first point
        // of a cluster wins. It also keeps every segment's width above zero, which the spline's
        // divisions need.
        if (kept.empty() || p.X - kept.back().X >= 1e-6f) kept.push_back(p);
    }
    return kept;
}

// Clamped to 0..1, NaN read as 0.
float Unit(float x) { return x > 0.0f ? (x < 1.0f ? x : 1.0f) : 0.0f; }

// Blends the two ends linearly and adds the cubic term from their second derivatives. For (0,0),
// (0.5,1), (1,0) the middle one is -12, so x = 0.25 gives 0.5 + 0.1875 = 0.6875.
float SplineValue(std::span<const PointF> points, std::span<const float> second, int32_t j, float x) {
    const PointF& p0 = points[static_cast<size_t>(j)];
    const PointF& p1 = points[static_cast<size_t>(j) + 1];
    const float h = p1.X - p0.X;
    const float a = (p1.X - x) / h;
    const float b = (x - p0.X) / h;
    const float y =
        a * p0.Y + b * p1.Y +
        ((a * a * a - a) * second[static_cast<size_t>(j)] + (b * b * b - b) * second[static_cast<size_t>(j) + 1]) * h *
            h / 6.0f;
    // A cubic can swing past its control points, so the result is held to 0..1.
    return std::clamp(y, 0.0f, 1.0f);
}

}  // namespace

std::vector<float> ContourCurveLut(const ContourCurve* contour, int32_t lutSize) {
    // With one entry, last would be 0 and the positions k / last undefined.
    if (lutSize < 2) throw ArgumentOutOfRangeError("lutSize", lutSize, "The value must be at least 2.");
    const size_t n = static_cast<size_t>(lutSize);
    std::vector<float> table(n);
    const float last = static_cast<float>(lutSize - 1);
    const std::vector<PointF> sorted = contour ? SortedPoints(*contour) : std::vector<PointF>{};
    if (sorted.empty()) {
        for (size_t k = 0; k < n; ++k) table[k] = static_cast<float>(k) / last;
        return table;
    }
    const std::vector<PointF> kept = KeptPoints(sorted);
    if (kept.size() < 2) {
        std::fill(table.begin(), table.end(), sorted.front().Y);
        return table;
    }
    const int32_t m = static_cast<int32_t>(kept.size());
    const std::vector<float> second = ComputeNaturalSplineSecondDerivatives(kept, m);
    // x only rises with k, so j carries on from the previous entry instead of searching again.
    int32_t j = 0;
    for (size_t k = 0; k < n; ++k) {
        const float x = static_cast<float>(k) / last;
        if (x <= kept.front().X) {
            table[k] = kept.front().Y;
        } else if (x >= kept.back().X) {
            table[k] = kept.back().Y;
        } else {
            while (j < m - 2 && x > kept[static_cast<size_t>(j) + 1].X) ++j;
            table[k] = SplineValue(kept, second, j, x);
        }
    }
    return table;
}

// Solves the tridiagonal system for a spline whose ends have no curvature. The result has count
// entries even when fewer points are given; with fewer than three points all are 0, which makes
// the spline a straight line.
std::vector<float> ComputeNaturalSplineSecondDerivatives(std::span<const PointF> points, int32_t count) {
    const size_t n = static_cast<size_t>(std::max(0, std::min<int32_t>(count, static_cast<int32_t>(points.size()))));
    std::vector<float> result(static_cast<size_t>(std::max(0, count)), 0.0f);
    if (n < 3) return result;
    std::vector<double> sub(n, 0), diag(n, 0), sup(n, 0), rhs(n, 0), y2(n, 0);
    for (size_t i = 1; i + 1 < n; ++i) {
        const double x0 = points[i - 1].X, x1 = points[i].X, x2 = points[i + 1].X;
        const double y0 = points[i - 1].Y, y1 = points[i].Y, yn = points[i + 1].Y;
        sub[i] = (x1 - x0) / 6.0;
        diag[i] = (x2 - x0) / 3.0;
        sup[i] = (x2 - x1) / 6.0;
        rhs[i] = (yn - y1) / (x2 - x1) - (y1 - y0) / (x1 - x0);
    }
    // Forward elimination; sup[0] and rhs[0] are 0, so the first inner row needs no special case.
    for (size_t i = 1; i + 1 < n; ++i) {
        const double d = diag[i] - sub[i] * sup[i - 1];
        sup[i] = sup[i] / d;
        rhs[i] = (rhs[i] - sub[i] * rhs[i - 1]) / d;
    }
    // Back substitution from the last inner point, starting from y2[n - 1] = 0.
    for (size_t i = n - 2; i >= 1; --i) {
        y2[i] = rhs[i] - sup[i] * y2[i + 1];
        result[i] = static_cast<float>(y2[i]);
    }
    return result;
}

// Needs ascending points and a count of at least 2. An x on a shared point belongs to the segment
// on its left, and one past the end to the last segment.
Segment SegmentLocate(std::span<const PointF> points, int32_t count, float x) {
    Segment segment;
    segment.Index = count - 2;
    for (int32_t j = 0; j + 1 < count; ++j) {
        if (x <= points[static_cast<size_t>(j) + 1].X) {
            segment.Index = j;
            break;
        }
    }
    const size_t j = static_cast<size_t>(segment.Index);
    segment.X0 = points[j].X;
    segment.X1 = points[j + 1].X;
    segment.Y0 = points[j].Y;
    segment.Y1 = points[j + 1].Y;
    return segment;
}

// Solves the spline anew on each call, so many reads are cheaper through a table.
float ContourLookup(const ContourCurve* contour, float x) {
    x = Unit(x);
    const std::vector<PointF> sorted = contour ? SortedPoints(*contour) : std::vector<PointF>{};
    if (sorted.empty()) return x;
    if (sorted.size() == 1) return sorted.front().Y;
    const std::vector<PointF> kept = KeptPoints(sorted);
    if (kept.size() < 2) return sorted.front().Y;
    if (x <= kept.front().X) return kept.front().Y;
    if (x >= kept.back().X) return kept.back().Y;
    const int32_t m = static_cast<int32_t>(kept.size());
    const std::vector<float> second = ComputeNaturalSplineSecondDerivatives(kept, m);
    return SplineValue(kept, second, SegmentLocate(kept, m, x).Index, x);
}

float SampleContourLut(std::span<const float> table, float x) {
    if (table.empty()) return 0;
    x = Unit(x);
    const size_t n = table.size();
    const float p = x * static_cast<float>(n - 1);
    // At x = 1 this is already the last entry, hence the capped neighbour below. With 5 entries, x
    // = 0.3 gives p = 1.2: entry 1 plus 0.2 of the step to entry 2.
    const size_t i = static_cast<size_t>(p);
    const float t = table[i];
    return t + (p - static_cast<float>(i)) * (table[std::min(i + 1, n - 1)] - t);
}

bool IsLinearContourLut(std::span<const float> table) {
    if (table.size() < 2) return true;
    const float last = static_cast<float>(table.size() - 1);
    for (size_t k = 0; k < table.size(); ++k) {
        // One entry more than 0.02 off the identity is enough to call the table shaped.
        if (std::abs(table[k] - static_cast<float>(k) / last) > 0.02f) return false;
    }
    return true;
}

}  // namespace zamo::EmbossRelief
