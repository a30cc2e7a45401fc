#include "vector/ScanlineFill.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include "vector/RasterDetail.h"
#include "vector/StrokeCoverage.h"

namespace zamo::vector::VectorOps {

using detail::BlendPixelAt;
using detail::CeilToInt;
using detail::FloorToInt;

namespace {

thread_local float currentHardness = 1.0f;

// Rows shorter than the row kernel's eight lanes.
constexpr size_t ShortRowBytes = 8 * 4;

// The source's pixels with alpha copied over the row's, four at a time
// (the width of the baseline's vectors), when every pixel of the row is
// transparent; false, with the row as it was, when one is not.
bool CopyOntoClearRow(uint8_t* row, const uint8_t* source, size_t pixels) {
    using Words = uint32_t __attribute__((vector_size(16)));
    constexpr size_t Lanes = 4;
    const Words alpha = Words{} + 0xFF000000u;
    Words shown{};
    size_t i = 0;
    for (; i + Lanes <= pixels; i += Lanes) {
        Words r;
        std::memcpy(&r, row + 4 * i, sizeof r);
        shown |= r & alpha;
    }
    uint32_t tail = 0;
    for (size_t k = i; k < pixels; ++k) tail |= row[4 * k + 3];
    for (size_t l = 0; l < Lanes; ++l) tail |= shown[l];
    if (tail != 0) return false;
    for (i = 0; i + Lanes <= pixels; i += Lanes) {
        Words r, s;
        std::memcpy(&r, row + 4 * i, sizeof r);
        std::memcpy(&s, source + 4 * i, sizeof s);
        const auto clear = reinterpret_cast<Words>((s & alpha) == 0);
        r = (r & clear) | (s & ~clear);
        std::memcpy(row + 4 * i, &r, sizeof r);
    }
    for (; i < pixels; ++i)
        if (source[4 * i + 3] != 0) std::memcpy(row + 4 * i, source + 4 * i, 4);
    return true;
}

bool IsFinite(const PointF& p) { return std::isfinite(p.X) && std::isfinite(p.Y); }

// Widens [minY, maxY] by the points; false when one is not finite: a NaN or
// infinite x would give a crossing that lands spans on the wrong pixels, so
// such geometry draws nothing.
bool ExtendRows(std::span<const PointF> points, float& minY, float& maxY) {
    for (const PointF& p : points) {
        if (!IsFinite(p)) return false;
        minY = std::min(minY, p.Y);
        maxY = std::max(maxY, p.Y);
    }
    return true;
}

// The layer rows from floor(minY) to ceiling(maxY) this thread may write;
// none when that leaves nothing.
std::optional<std::pair<int32_t, int32_t>> RowsToFill(const Layer& layer, float minY, float maxY) {
    if (layer.Width == 0) return std::nullopt;
    int32_t first = std::max(0, FloorToInt(minY));
    int32_t last = std::min(CeilToInt(maxY), static_cast<int32_t>(layer.Height) - 1);
    detail::LimitRows(layer, first, last);
    if (first > last) return std::nullopt;
    return std::pair{first, last};
}

struct Crossing {
    float X;
    int32_t Dir;
};

// Sorts by x, equal crossings keeping the order in which the edges were met:
// an insertion sort for the few crossings a row usually has, a stable merge
// sort (the same order) where a many-pointed outline gives a row thousands.
void SortCrossings(std::span<Crossing> crossings) {
    const auto byX = [](const Crossing& a, const Crossing& b) { return a.X < b.X; };
    if (crossings.size() > 64) {
        std::stable_sort(crossings.begin(), crossings.end(), byX);
        return;
    }
    for (size_t i = 1; i < crossings.size(); ++i) {
        const Crossing c = crossings[i];
        size_t j = i;
        while (j > 0 && crossings[j - 1].X > c.X) {
            crossings[j] = crossings[j - 1];
            --j;
        }
        crossings[j] = c;
    }
}

// The pixels of row y from xa to xb: whole pixels at full colour, the pixel
// before the start and the one after the end with the coverage of their
// distance to the span end.
void FillSpan(std::span<uint8_t> pixels, int32_t width, int32_t y, const Rgba& color, float xa, float xb) {
    xa = std::max(xa, 0.0f);
    xb = std::min(xb, static_cast<float>(width - 1));
    const size_t row = static_cast<size_t>(y) * static_cast<size_t>(width);
    const int32_t first = CeilToInt(xa);
    const int32_t last = FloorToInt(xb);
    for (int32_t x = std::max(first, 0); x <= last && x < width; ++x) BlendPixelAt(pixels, row + x, color);

    Rgba partial = color;
    const auto edge = [&](int32_t x, float coverage) {
        if (x < 0 || x >= width) return;
        partial[3] = RoundToByte(std::clamp(coverage, 0.0f, 1.0f) * static_cast<float>(color[3]));
        BlendPixelAt(pixels, row + x, partial);
    };
    const int32_t fx = FloorToInt(xa);
    if (fx != first) edge(fx, static_cast<float>(fx) + 1.0f - xa);
    const int32_t cx = CeilToInt(xb);
    if (cx != last) edge(cx, xb - static_cast<float>(cx - 1));
}

}  // namespace

float CurrentHardness() { return currentHardness; }
void SetCurrentHardness(float hardness) { currentHardness = hardness; }

void FillContours(Layer& layer, std::span<const PointList> contours, const Rgba& color, bool evenOdd) {
    detail::CheckPixels(layer);
    size_t total = 0;
    float minY = INFINITY;
    float maxY = -INFINITY;
    for (const PointList& contour : contours) {
        if (contour.size() < 3) continue;
        total += contour.size();
        if (!ExtendRows(contour, minY, maxY)) return;
    }
    const std::optional<std::pair<int32_t, int32_t>> rows = total == 0 ? std::nullopt : RowsToFill(layer, minY, maxY);
    if (!rows) return;
    const auto width = static_cast<int32_t>(layer.Width);
    const auto [firstRow, lastRow] = *rows;
    std::vector<Crossing> crossings(total);
    const std::span<uint8_t> pixels(layer.Pixels);

    for (int32_t y = firstRow; y <= lastRow; ++y) {
        const float s = static_cast<float>(y) + 0.5f;
        size_t count = 0;
        for (const PointList& contour : contours) {
            const size_t n = contour.size();
            if (n < 3) continue;
            for (size_t j = 0; j < n; ++j) {
                const PointF& a = contour[j];
                const PointF& b = contour[(j + 1) % n];
                if ((s < a.Y) == (s < b.Y)) continue;
                crossings[count++] = {a.X + (b.X - a.X) * ((s - a.Y) / (b.Y - a.Y)), b.Y > a.Y ? 1 : -1};
            }
        }
        if (count < 2) continue;
        SortCrossings(std::span(crossings).first(count));

        bool inside = false;
        int32_t winding = 0;
        float spanStart = 0;
        for (size_t k = 0; k < count; ++k) {
            bool now;
            if (evenOdd) {
                now = !inside;
            } else {
                winding += crossings[k].Dir;
                now = winding != 0;
            }
            if (!inside && now) spanStart = crossings[k].X;
            if (inside && !now) FillSpan(pixels, width, y, color, spanStart, crossings[k].X);
            inside = now;
        }
    }
}

void FillPolygon(Layer& layer, std::span<const PointF> points, const Rgba& color) {
    detail::CheckPixels(layer);
    const size_t n = points.size();
    if (n < 3) return;
    float minY = INFINITY;
    float maxY = -INFINITY;
    if (!ExtendRows(points, minY, maxY)) return;
    const std::optional<std::pair<int32_t, int32_t>> rows = RowsToFill(layer, minY, maxY);
    if (!rows) return;
    const auto width = static_cast<int32_t>(layer.Width);
    const auto [firstRow, lastRow] = *rows;
    std::vector<Crossing> crossings(n + 2);
    const std::span<uint8_t> pixels(layer.Pixels);

    for (int32_t y = firstRow; y <= lastRow; ++y) {
        const auto s = static_cast<float>(y);
        size_t count = 0;
        for (size_t k = 0; k < n; ++k) {
            const PointF& a = points[k];
            const PointF& b = points[(k + 1) % n];
            if (!((a.Y > s && s >= b.Y) || (b.Y > s && s >= a.Y))) continue;
            if (std::fabs(b.Y - a.Y) <= 1e-6f) continue;
            crossings[count++] = {a.X + ((s - a.Y) / (b.Y - a.Y)) * (b.X - a.X), 0};
        }
        if (count < 2) continue;
        SortCrossings(std::span(crossings).first(count));
        for (size_t k = 0; k + 1 < count; k += 2) FillSpan(pixels, width, y, color, crossings[k].X, crossings[k + 1].X);
    }
}

void BlendPixelPublic(Layer& layer, int32_t x, int32_t y, const Rgba& color) {
    if (x < 0 || y < 0 || static_cast<uint32_t>(x) >= layer.Width || static_cast<uint32_t>(y) >= layer.Height) return;
    int32_t row = y, last = y;
    detail::LimitRows(layer, row, last);
    if (row > last) return;
    detail::CheckPixels(layer);
    BlendPixelAt(layer.Pixels, static_cast<size_t>(y) * layer.Width + static_cast<size_t>(x), color);
}

void BlendRunPublic(Layer& layer, int32_t x0, int32_t x1, int32_t y, const Rgba& color) {
    if (y < 0 || static_cast<uint32_t>(y) >= layer.Height) return;
    x0 = std::max(x0, 0);
    x1 = static_cast<int32_t>(std::min<int64_t>(x1, layer.Width));
    if (x0 >= x1) return;
    int32_t row = y, last = y;
    detail::LimitRows(layer, row, last);
    if (row > last) return;
    detail::CheckPixels(layer);
    uint8_t* out = layer.Pixels.data() + (static_cast<size_t>(y) * layer.Width + static_cast<size_t>(x0)) * 4;
    BlendOps::BlendColorRun({out, static_cast<size_t>(x1 - x0) * 4}, color);
}

void BlendRowPublic(Layer& layer, int32_t x0, int32_t y, std::span<const uint8_t> rgba) {
    if (y < 0 || static_cast<uint32_t>(y) >= layer.Height) return;
    const int64_t first = std::max<int64_t>(x0, 0);
    const int64_t end = std::min<int64_t>(int64_t{x0} + static_cast<int64_t>(rgba.size() / 4), layer.Width);
    if (first >= end) return;
    int32_t row = y, last = y;
    detail::LimitRows(layer, row, last);
    if (row > last) return;
    detail::CheckPixels(layer);
    const size_t start = (static_cast<size_t>(y) * layer.Width + static_cast<size_t>(first)) * 4;
    const auto bytes = static_cast<size_t>(end - first) * 4;
    uint8_t* const out = layer.Pixels.data() + start;
    const uint8_t* const in = rgba.data() + static_cast<size_t>(first - x0) * 4;
    // A few pixels, as at the edges of a fill, go one by one: over a
    // transparent pixel, as an opaque one, the source lands as it is (the
    // row kernel gives those bytes too), and the others blend alone.
    if (bytes < ShortRowBytes) {
        for (size_t i = 0; i < bytes; i += 4) {
            if (in[i + 3] == 0) continue;
            if (out[i + 3] == 0 || in[i + 3] == 255)
                std::memcpy(out + i, in + i, 4);
            else
                BlendOps::BlendPixelsInto({out + i, 4}, {in + i, 4}, BlendMode::Normal, nullptr, 1.0f, {out + i, 4});
        }
        return;
    }
    // Over a row of transparent pixels (a fill's first pass over a clear
    // layer) every source pixel with alpha lands as it is.
    if (CopyOntoClearRow(out, in, bytes / 4)) return;
    BlendOps::BlendRowSkippingTransparent({out, bytes}, {in, bytes}, BlendMode::Normal, nullptr, 1.0f);
}

void DrawFilledCircleSmooth(Layer& layer, const Rgba& color, std::span<const uint8_t> clip, float cx, float cy,
                            float radius, float hardness) {
    detail::CheckPixels(layer);
    if (!std::isfinite(cx) || !std::isfinite(cy) || !(radius >= 0.0f) || !std::isfinite(radius)) return;
    const auto width = static_cast<int32_t>(layer.Width);
    const auto height = static_cast<int32_t>(layer.Height);
    const detail::DiscProfile disc(radius, hardness);
    const std::span<uint8_t> pixels(layer.Pixels);
    Rgba partial = color;
    // Whole pixels inside the disc, each visited once: stepping from the
    // centre by whole offsets and rounding would skip every other pixel
    // around a centre at x.5 and blend its neighbours twice.
    int32_t top = std::max(0, CeilToInt(cy - radius));
    int32_t bottom = std::min(height - 1, FloorToInt(cy + radius));
    detail::LimitRows(layer, top, bottom);
    for (int32_t py = top; py <= bottom; ++py) {
        const float dy = static_cast<float>(py) - cy;
        const float half = std::sqrt(std::fmax(radius * radius - dy * dy, 0.0f));
        const int32_t left = std::max(0, CeilToInt(cx - half));
        const int32_t right = std::min(width - 1, FloorToInt(cx + half));
        for (int32_t px = left; px <= right; ++px) {
            const size_t index = static_cast<size_t>(py) * static_cast<size_t>(width) + static_cast<size_t>(px);
            if (!clip.empty() && (index >= clip.size() || clip[index] == 0)) continue;
            const float dx = static_cast<float>(px) - cx;
            partial[3] = disc.Alpha(std::sqrt(dx * dx + dy * dy), color[3]);
            if (partial[3] == 0) continue;
            BlendPixelAt(pixels, index, partial);
        }
    }
}

void DrawLine(Layer& layer, const Rgba& color, std::span<const uint8_t> clip, float x1, float y1, float x2, float y2,
              float width) {
    detail::CheckPixels(layer);
    const float r = width / 2.0f;
    StrokeCoverage coverage(static_cast<int32_t>(layer.Width), static_cast<int32_t>(layer.Height), std::min(x1, x2) - r,
                            std::min(y1, y2) - r, std::max(x1, x2) + r, std::max(y1, y2) + r);
    coverage.AddSegment(x1, y1, x2, y2, r, currentHardness, color[3]);
    coverage.CompositeInto(layer, color, clip);
}

}  // namespace zamo::vector::VectorOps
