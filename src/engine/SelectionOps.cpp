#include "engine/SelectionOps.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <limits>
#include <memory>
#include <type_traits>
#include <vector>

#include "core/Numerics.h"
#include "core/Parallel.h"
#include "core/Simd.h"
#include "core/SimdLanes.h"
#include "document/Layer.h"
#include "filter/RegionFilters.h"

// Grow, shrink, border, feather and smooth are defined pass by pass and probe
// by probe; they are computed here through exact equivalents (city-block and
// Euclidean distance transforms, running sums) so that their cost does not
// grow with the radius. The results are the same byte for byte.
namespace zamo {

namespace {

bool Fits(std::span<const uint8_t> mask, uint32_t width, uint32_t height) {
    return width > 0 && height > 0 && mask.size() == static_cast<size_t>(width) * height;
}

// Rows per task of the passes below: enough work to be worth a task.
constexpr int64_t RowGrain = 16;
// Columns per task of the column passes: a block wide enough that each row
// of it is read as whole cache lines.
constexpr int64_t ColumnBlock = 64;

// Thirty-two bytes of distances as one vector (the baseline build splits
// each operation in two).
template <typename T>
struct LaneVector;
template <>
struct LaneVector<uint8_t> {
    using Type = uint8_t __attribute__((vector_size(32)));
};
template <>
struct LaneVector<uint16_t> {
    using Type = uint16_t __attribute__((vector_size(32)));
};
template <>
struct LaneVector<uint32_t> {
    using Type = uint32_t __attribute__((vector_size(32)));
};
template <typename T>
using Lanes = typename LaneVector<T>::Type;

using SimdLanes::LoadVector;
using SimdLanes::StoreVector;
template <typename V>
ZAMO_SIMD_INLINE V MinLanes(V a, V b) {
    return a < b ? a : b;
}

// The distance along one row of bytes to its nearest source, held at cap
// (at most 255): as the two running sweeps give it, found instead by
// doubling, all lanes at once. After the steps of 1, 2, .. k every pixel
// holds the smallest distance to a source within 2k - 1 of it, or cap
// beyond; the steps stop once 2k reaches cap. `a` and `b` hold the row with
// `pad` bytes (at least the largest step) of cap on each side.
ZAMO_SIMD_INLINE void RowDistanceByDoublingImpl(const uint8_t* mask, uint8_t* out, uint32_t w, bool sourceIsZero,
                                                uint8_t cap, uint8_t* a, uint8_t* b, uint32_t pad) {
    using V = Lanes<uint8_t>;
    constexpr uint32_t N = sizeof(V);
    std::memset(a, cap, pad);
    std::memset(b, cap, pad);
    std::memset(a + pad + w, cap, pad + N);
    std::memset(b + pad + w, cap, pad + N);
    // 0 at the sources, cap elsewhere.
    const uint8_t sourcesAreClear = sourceIsZero ? 0xFF : 0;
    const V caps = V{} + cap, flip = V{} + sourcesAreClear;
    uint32_t x = 0;
    for (; x + N <= w; x += N) {
        const V clear = reinterpret_cast<V>(LoadVector<V>(mask + x) == V{});
        StoreVector(a + pad + x, (clear ^ flip) & caps);
    }
    for (; x < w; ++x) a[pad + x] = (mask[x] == 0) == sourceIsZero ? 0 : cap;
    for (uint32_t k = 1; k < cap; k *= 2) {
        const V step = V{} + static_cast<uint8_t>(k), held = V{} + static_cast<uint8_t>(cap - k);
        const auto at = [&](uint32_t x) __attribute__((always_inline)) {
            const V left = MinLanes(LoadVector<V>(a + x - k), held) + step;
            const V right = MinLanes(LoadVector<V>(a + x + k), held) + step;
            return MinLanes(LoadVector<V>(a + x), MinLanes(left, right));
        };
        if (2 * k >= cap) {
            // The last step writes the row itself, its tail lane by lane.
            uint32_t x = 0;
            for (; x + N <= w; x += N) StoreVector(out + x, at(pad + x));
            if (x < w) {
                alignas(32) uint8_t tail[N];
                StoreVector(tail, at(pad + x));
                std::memcpy(out + x, tail, w - x);
            }
            return;
        }
        for (uint32_t x = pad; x < pad + w; x += N) StoreVector(b + x, at(x));
        std::swap(a, b);
        // The lanes past the row's end are cap again for the next step.
        std::memset(a + pad + w, cap, pad + N);
    }
    // No step at all (cap 1): the sources alone.
    std::memcpy(out, a + pad, w);
}

void RowDistanceByDoublingBaseline(const uint8_t* mask, uint8_t* out, uint32_t w, bool sourceIsZero, uint8_t cap,
                                   uint8_t* a, uint8_t* b, uint32_t pad) {
    RowDistanceByDoublingImpl(mask, out, w, sourceIsZero, cap, a, b, pad);
}
ZAMO_TARGET_AVX2 void RowDistanceByDoublingAvx2(const uint8_t* mask, uint8_t* out, uint32_t w, bool sourceIsZero,
                                                uint8_t cap, uint8_t* a, uint8_t* b, uint32_t pad) {
    RowDistanceByDoublingImpl(mask, out, w, sourceIsZero, cap, a, b, pad);
}

// One step of the column sweep over columns x0..x1: here = min(here,
// step(next)), step adding one up to cap.
template <typename T>
void ColumnStep(T* here, const T* next, uint32_t x0, uint32_t x1, T cap) {
    using V = Lanes<T>;
    constexpr uint32_t N = sizeof(V) / sizeof(T);
    const V below = V{} + static_cast<T>(cap - 1), one = V{} + T{1};
    uint32_t x = x0;
    for (; x + N <= x1; x += N)
        StoreVector(here + x, MinLanes(LoadVector<V>(here + x), MinLanes(LoadVector<V>(next + x), below) + one));
    for (; x < x1; ++x) here[x] = std::min(here[x], static_cast<T>(std::min<T>(next[x], cap - 1) + 1));
}

// City-block distance of every pixel to the nearest source pixel, counting
// the outside of the mask as a source when asked to, held at cap where it is
// farther, handed to use(d, first, count) a row of a block of columns at a
// time (the distances of pixels first .. first + count). The distance is separable:
// along each row first, then down each column, each row and each block of
// columns on its own; the same values as the two raster sweeps over the
// whole grid. The buffer is left unfilled until the row pass writes it, so
// its pages are first touched on the threads that fill them. The mask is
// read only by the row pass, so use may change it.
template <typename T, typename Use>
void CityBlockDistance(std::span<const uint8_t> mask, uint32_t w, uint32_t h, bool sourceIsZero, bool outsideIsSource,
                       T cap, Use& use) {
    const auto step = [cap](T v) { return v >= cap ? cap : static_cast<T>(v + 1); };
    std::unique_ptr<T[]> d(new T[mask.size()]);
    ParallelFor(
        0, h,
        [&](int64_t y0, int64_t y1) {
            if constexpr (std::is_same_v<T, uint8_t>) {
                // Steps up to half the cap, and a vector's overrun.
                const uint32_t pad = 128 + sizeof(Lanes<uint8_t>);
                std::vector<uint8_t> rows(2 * (static_cast<size_t>(w) + 2 * pad + sizeof(Lanes<uint8_t>)));
                uint8_t* a = rows.data();
                uint8_t* b = a + rows.size() / 2;
                const auto row =
                    ActiveSimdLevel() == SimdLevel::Avx2 ? RowDistanceByDoublingAvx2 : RowDistanceByDoublingBaseline;
                for (int64_t y = y0; y < y1; ++y) {
                    const size_t at = static_cast<size_t>(y) * w;
                    row(mask.data() + at, d.get() + at, w, sourceIsZero, cap, a, b, pad);
                }
            } else {
                for (int64_t y = y0; y < y1; ++y) {
                    const size_t row = static_cast<size_t>(y) * w;
                    T run = cap;
                    for (uint32_t x = 0; x < w; ++x) {
                        run = ((mask[row + x] == 0) == sourceIsZero) ? T{0} : step(run);
                        d[row + x] = run;
                    }
                    run = cap;
                    for (uint32_t x = w; x-- > 0;) {
                        run = std::min(d[row + x], step(run));
                        d[row + x] = run;
                    }
                }
            }
        },
        RowGrain);
    ParallelFor(
        0, (static_cast<int64_t>(w) + ColumnBlock - 1) / ColumnBlock,
        [&](int64_t b0, int64_t b1) {
            const uint32_t x0 = static_cast<uint32_t>(b0 * ColumnBlock);
            const uint32_t x1 = static_cast<uint32_t>(std::min<int64_t>(b1 * ColumnBlock, w));
            for (uint32_t y = 1; y < h; ++y) {
                T* here = d.get() + static_cast<size_t>(y) * w;
                ColumnStep(here, here - w, x0, x1, cap);
            }
            // Upwards the values become final row by row: the outside as a
            // source (its distance never grows faster than one per step, so
            // it only ever wins where it is nearest itself), then use.
            for (uint32_t y = h; y-- > 0;) {
                T* here = d.get() + static_cast<size_t>(y) * w;
                if (y + 1 < h) ColumnStep(here, here + w, x0, x1, cap);
                if (outsideIsSource) {
                    const uint32_t edgeY = std::min(y + 1, h - y);
                    for (uint32_t x = x0; x < x1; ++x) {
                        const uint32_t edge = std::min({edgeY, x + 1, w - x});
                        if (edge < here[x]) here[x] = static_cast<T>(edge);
                    }
                }
                use(static_cast<const T*>(here + x0), static_cast<size_t>(y) * w + x0, x1 - x0);
            }
        },
        // Blocks a few hundred columns wide: each row of a block is then
        // several cache lines of one page.
        std::max<int64_t>(4, (static_cast<int64_t>(w) + ColumnBlock - 1) / ColumnBlock / (2 * CoreCount())));
}

// The count in the distances' own type: a distance d is at most pixels
// exactly when it is at most this.
template <typename T>
T Limit(const T*, uint32_t pixels) {
    return static_cast<T>(std::min<uint64_t>(pixels, std::numeric_limits<T>::max()));
}

// Calls use(d, first, count) over every pixel with the city-block distances
// d of pixels first .. first + count, exact up to pixels + 1 and held there
// beyond: all that a test against pixels needs, in the narrowest type that
// holds it.
template <typename Use>
void WithDistanceUpTo(std::span<const uint8_t> mask, uint32_t w, uint32_t h, bool sourceIsZero, bool outsideIsSource,
                      uint32_t pixels, Use&& use) {
    if (pixels < 0xFFu)
        CityBlockDistance(mask, w, h, sourceIsZero, outsideIsSource, static_cast<uint8_t>(pixels + 1), use);
    else if (pixels < 0xFFFFu)
        CityBlockDistance(mask, w, h, sourceIsZero, outsideIsSource, static_cast<uint16_t>(pixels + 1), use);
    else
        CityBlockDistance(
            mask, w, h, sourceIsZero, outsideIsSource,
            static_cast<uint32_t>(std::min<uint64_t>(uint64_t{pixels} + 1, std::numeric_limits<uint32_t>::max() - 1)),
            use);
}

// Squared Euclidean distance of every pixel to the nearest non-zero pixel
// (infinity when there is none), handed to take(y, distances) row by row:
// the distance down each column, then lower envelopes of parabolas along
// each row. Blocks of columns and runs of rows go to the pool; only the
// column distances are kept whole, as whole numbers.
template <typename TakeRow>
void SquaredDistanceToSelected(std::span<const uint8_t> mask, uint32_t w, uint32_t h, TakeRow&& take) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    constexpr uint32_t none = std::numeric_limits<uint32_t>::max();
    std::unique_ptr<uint32_t[]> col(new uint32_t[mask.size()]);
    ParallelFor(
        0, (static_cast<int64_t>(w) + ColumnBlock - 1) / ColumnBlock,
        [&](int64_t b0, int64_t b1) {
            const uint32_t x0 = static_cast<uint32_t>(b0 * ColumnBlock);
            const uint32_t x1 = static_cast<uint32_t>(std::min<int64_t>(b1 * ColumnBlock, w));
            std::vector<uint32_t> last(x1 - x0, none);
            for (uint32_t y = 0; y < h; ++y) {
                const size_t row = static_cast<size_t>(y) * w;
                for (uint32_t x = x0; x < x1; ++x) {
                    if (mask[row + x]) last[x - x0] = y;
                    col[row + x] = last[x - x0] == none ? none : y - last[x - x0];
                }
            }
            std::fill(last.begin(), last.end(), none);
            for (uint32_t y = h; y-- > 0;) {
                const size_t row = static_cast<size_t>(y) * w;
                for (uint32_t x = x0; x < x1; ++x) {
                    if (mask[row + x]) last[x - x0] = y;
                    if (last[x - x0] != none) col[row + x] = std::min(col[row + x], last[x - x0] - y);
                }
            }
        },
        1);
    ParallelFor(
        0, h,
        [&](int64_t y0, int64_t y1) {
            std::vector<double> f(w), out(w);
            std::vector<uint32_t> v(w);
            std::vector<double> z(static_cast<size_t>(w) + 1);
            for (int64_t y = y0; y < y1; ++y) {
                const size_t row = static_cast<size_t>(y) * w;
                size_t k = 0;
                bool any = false;
                for (uint32_t q = 0; q < w; ++q) {
                    const uint32_t g = col[row + q];
                    f[q] = g == none ? inf : double(g) * g;
                    if (g == none) continue;
                    if (!any) {
                        any = true;
                        k = 0;
                        v[0] = q;
                        z[0] = -inf;
                        z[1] = inf;
                        continue;
                    }
                    double s;
                    while (true) {
                        const double p = v[k];
                        s = ((f[q] + double(q) * q) - (f[v[k]] + p * p)) / (2.0 * q - 2.0 * p);
                        if (s <= z[k] && k > 0) {
                            --k;
                            continue;
                        }
                        break;
                    }
                    if (s <= z[k]) {  // k == 0: the new parabola hides the first one everywhere
                        v[0] = q;
                        z[0] = -inf;
                        z[1] = inf;
                        continue;
                    }
                    ++k;
                    v[k] = q;
                    z[k] = s;
                    z[k + 1] = inf;
                }
                if (!any) {
                    std::fill(out.begin(), out.end(), inf);
                } else {
                    k = 0;
                    for (uint32_t q = 0; q < w; ++q) {
                        while (z[k + 1] < q) ++k;
                        const double dx = double(q) - v[k];
                        out[q] = dx * dx + f[v[k]];
                    }
                }
                take(static_cast<uint32_t>(y), out.data());
            }
        },
        RowGrain);
}

}  // namespace

SelectionMask SelectionOps::CreateRectMask(uint32_t width, uint32_t height, uint32_t x1, uint32_t y1, uint32_t x2,
                                           uint32_t y2) {
    SelectionMask mask(static_cast<size_t>(width) * height, 0);
    RectFillMask(mask, width, height, x1, y1, x2, y2);
    return mask;
}

void SelectionOps::RectFillMask(std::span<uint8_t> mask, uint32_t width, uint32_t height, uint32_t x1, uint32_t y1,
                                uint32_t x2, uint32_t y2) {
    if (width == 0 || height == 0 || !Fits(mask, width, height)) return;
    const uint32_t minX = std::min(x1, x2), maxX = std::min(std::max(x1, x2), width - 1);
    const uint32_t minY = std::min(y1, y2), maxY = std::min(std::max(y1, y2), height - 1);
    for (uint32_t y = minY; y <= maxY && minX <= maxX; ++y)
        std::fill_n(mask.begin() + static_cast<ptrdiff_t>(static_cast<size_t>(y) * width + minX), maxX - minX + 1,
                    uint8_t{255});
}

SelectionMask SelectionOps::CreateEllipseMask(uint32_t width, uint32_t height, uint32_t cx, uint32_t cy, uint32_t rx,
                                              uint32_t ry) {
    SelectionMask mask(static_cast<size_t>(width) * height, 0);
    EllipseFillMask(mask, width, height, cx, cy, rx, ry);
    return mask;
}

void SelectionOps::EllipseFillMask(std::span<uint8_t> mask, uint32_t width, uint32_t height, uint32_t cx, uint32_t cy,
                                   uint32_t rx, uint32_t ry, RegionFilters::MaskRuns* runs) {
    // Nothing outside the box is selected.
    const PixelRect box = EllipseMaskBox(width, height, cx, cy, rx, ry);
    if (runs) runs->Start(static_cast<size_t>(box.Height()));
    if (!Fits(mask, width, height)) {
        if (runs) runs->Finish();
        return;
    }
    const float frx = static_cast<float>(std::max(rx, 1u)), fry = static_cast<float>(std::max(ry, 1u));
    const float fcx = static_cast<float>(cx), fcy = static_cast<float>(cy);
    for (auto y = static_cast<uint32_t>(box.Y0); y < static_cast<uint32_t>(box.Y1); ++y) {
        const float ny = (static_cast<float>(y) - fcy) / fry;
        const float ny2 = ny * ny;
        if (ny2 > 1.0f) continue;
        int32_t open = -1;
        for (auto x = static_cast<uint32_t>(box.X0); x < static_cast<uint32_t>(box.X1); ++x) {
            const float nx = (static_cast<float>(x) - fcx) / frx;
            if (nx * nx + ny2 <= 1.0f) {
                mask[static_cast<size_t>(y) * width + x] = 255;
                if (open < 0) open = static_cast<int32_t>(x);
            } else if (open >= 0) {
                if (runs) runs->Add(static_cast<int32_t>(y), open, static_cast<int32_t>(x));
                open = -1;
            }
        }
        if (open >= 0 && runs) runs->Add(static_cast<int32_t>(y), open, box.X1);
    }
    if (runs) runs->Finish();
}

namespace {

// The runs of pixels [from, to] the lasso's even-odd fill selects on each of
// rows y0..y1 (rows a box of the polygon holds), clamped to the row and in
// order along it (a run's end may touch the next one's start): row(y, runs).
// Row y crosses the edges whose lower end lies above it and whose upper end
// lies on or below it; an edge keeps its point and its step to the point
// before, as the crossing is measured from there.
template <typename Row>
void ForEachLassoRow(uint32_t width, int32_t y0, int32_t y1, std::span<const std::pair<uint32_t, uint32_t>> points,
                     Row&& row) {
    struct Edge {
        uint32_t Low, High;
        float X, Y, Dx, Dy;
    };
    std::vector<Edge> edges;
    edges.reserve(points.size());
    auto prev = points.back();
    for (const auto& cur : points) {
        if (cur.second != prev.second) {
            const float cx = static_cast<float>(cur.first), cy = static_cast<float>(cur.second);
            const float px = static_cast<float>(prev.first), py = static_cast<float>(prev.second);
            edges.push_back(
                {std::min(cur.second, prev.second), std::max(cur.second, prev.second), cx, cy, px - cx, py - cy});
        }
        prev = cur;
    }
    std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.Low < b.Low; });
    std::vector<const Edge*> active;
    std::vector<int64_t> crossings;
    std::vector<std::pair<int64_t, int64_t>> runs;
    crossings.reserve(16);
    runs.reserve(8);
    size_t next = 0;
    for (auto y = static_cast<uint32_t>(y0); y < static_cast<uint32_t>(y1); ++y) {
        for (; next < edges.size() && edges[next].Low < y; ++next) active.push_back(&edges[next]);
        std::erase_if(active, [y](const Edge* e) { return e->High < y; });
        crossings.clear();
        const float fy = static_cast<float>(y);
        for (const Edge* e : active) crossings.push_back(SaturatingCast<int32_t>(e->X + e->Dx * ((fy - e->Y) / e->Dy)));
        std::sort(crossings.begin(), crossings.end());
        runs.clear();
        for (size_t i = 0; i + 1 < crossings.size(); i += 2) {
            const int64_t from = std::max<int64_t>(0, crossings[i]);
            const int64_t to = std::min<int64_t>(crossings[i + 1], static_cast<int64_t>(width) - 1);
            if (from <= to) runs.emplace_back(from, to);
        }
        row(y, std::span<const std::pair<int64_t, int64_t>>(runs));
    }
}

}  // namespace

void SelectionOps::LassoFillMask(std::span<uint8_t> mask, uint32_t width, uint32_t height,
                                 std::span<const std::pair<uint32_t, uint32_t>> points, RegionFilters::MaskRuns* runs) {
    // Only the box's rows cross any edge.
    const PixelRect box =
        points.size() < 3 || !Fits(mask, width, height) ? PixelRect{} : LassoMaskBox(width, height, points);
    if (runs) runs->Start(static_cast<size_t>(box.Height()));
    if (!box.IsEmpty())
        ForEachLassoRow(width, box.Y0, box.Y1, points, [&](uint32_t y, auto rowRuns) {
            uint8_t* row = mask.data() + static_cast<size_t>(y) * width;
            for (const auto& [from, to] : rowRuns) {
                std::fill(row + from, row + to + 1, uint8_t{255});
                if (runs) runs->Add(static_cast<int32_t>(y), static_cast<int32_t>(from), static_cast<int32_t>(to + 1));
            }
        });
    if (runs) runs->Finish();
}

void SelectionOps::LassoJoinMask(std::span<uint8_t> mask, uint32_t width, uint32_t height,
                                 std::span<const std::pair<uint32_t, uint32_t>> points, SelectionMode mode,
                                 PixelRect maskBox) {
    if (!Fits(mask, width, height)) return;
    maskBox = maskBox.ClampTo(static_cast<int32_t>(std::min<uint32_t>(width, INT32_MAX)),
                              static_cast<int32_t>(std::min<uint32_t>(height, INT32_MAX)));
    const auto clear = [&](uint32_t y, int64_t from, int64_t to) {
        if (from < to) std::fill_n(mask.data() + static_cast<size_t>(y) * width + from, to - from, uint8_t{0});
    };
    if (mode == SelectionMode::Replace) {
        for (auto y = static_cast<uint32_t>(maskBox.Y0); y < static_cast<uint32_t>(maskBox.Y1); ++y)
            clear(y, maskBox.X0, maskBox.X1);
        LassoFillMask(mask, width, height, points);
        return;
    }
    // The lasso's bytes are 255 on its runs and 0 elsewhere: adding it sets
    // the runs, taking it away clears them, and meeting it clears all but
    // them (only where the mask holds anything).
    const PixelRect box = points.size() < 3 ? PixelRect{} : LassoMaskBox(width, height, points);
    if (mode == SelectionMode::Intersect) {
        const int32_t y0 = std::clamp(box.Y0, maskBox.Y0, maskBox.Y1), y1 = std::clamp(box.Y1, y0, maskBox.Y1);
        for (auto y = static_cast<uint32_t>(maskBox.Y0); y < static_cast<uint32_t>(maskBox.Y1); ++y)
            if (box.IsEmpty() || y < static_cast<uint32_t>(y0) || y >= static_cast<uint32_t>(y1))
                clear(y, maskBox.X0, maskBox.X1);
        if (box.IsEmpty() || y0 >= y1) return;
        ForEachLassoRow(width, y0, y1, points, [&](uint32_t y, auto runs) {
            int64_t kept = maskBox.X0;
            for (const auto& [from, to] : runs) {
                clear(y, kept, std::min<int64_t>(from, maskBox.X1));
                kept = std::max(kept, to + 1);
            }
            clear(y, kept, maskBox.X1);
        });
        return;
    }
    if (box.IsEmpty()) return;
    const bool add = mode == SelectionMode::Add;
    const uint8_t value = add ? 255 : 0;
    // Taking away touches only the rows the mask holds anything on.
    const int32_t y0 = add ? box.Y0 : std::clamp(box.Y0, maskBox.Y0, maskBox.Y1);
    const int32_t y1 = add ? box.Y1 : std::clamp(box.Y1, y0, maskBox.Y1);
    ForEachLassoRow(width, y0, y1, points, [&](uint32_t y, auto runs) {
        uint8_t* row = mask.data() + static_cast<size_t>(y) * width;
        for (const auto& [from, to] : runs) std::fill(row + from, row + to + 1, value);
    });
}

// Below this every coordinate and its float arithmetic in the masks above
// is exact to well within a pixel.
constexpr uint32_t ExactCoordinates = 1u << 22;

PixelRect SelectionOps::RectMaskBox(uint32_t width, uint32_t height, uint32_t x1, uint32_t y1, uint32_t x2,
                                    uint32_t y2) {
    if (width == 0 || height == 0) return {};
    const uint32_t minX = std::min(x1, x2), maxX = std::min(std::max(x1, x2), width - 1);
    const uint32_t minY = std::min(y1, y2), maxY = std::min(std::max(y1, y2), height - 1);
    if (minX > maxX || minY > maxY) return {};
    return PixelRect::Clamped(minX, minY, int64_t{maxX} + 1, int64_t{maxY} + 1, width, height);
}

PixelRect SelectionOps::EllipseMaskBox(uint32_t width, uint32_t height, uint32_t cx, uint32_t cy, uint32_t rx,
                                       uint32_t ry) {
    if (std::max({width, height, cx, cy, rx, ry}) >= ExactCoordinates)
        return PixelRect::Clamped(0, 0, width, height, width, height);
    // A pixel a whole radius plus one from the centre has |n| > 1.
    const int64_t ex = std::max(rx, 1u) + 1, ey = std::max(ry, 1u) + 1;
    return PixelRect::Clamped(int64_t{cx} - ex, int64_t{cy} - ey, int64_t{cx} + ex + 1, int64_t{cy} + ey + 1, width,
                              height);
}

PixelRect SelectionOps::LassoMaskBox(uint32_t width, uint32_t height,
                                     std::span<const std::pair<uint32_t, uint32_t>> points) {
    if (points.size() < 3 || width == 0 || height == 0) return {};
    uint32_t minX = UINT32_MAX, minY = UINT32_MAX, maxX = 0, maxY = 0;
    for (const auto& [x, y] : points) {
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    }
    if (std::max({width, height, maxX, maxY}) >= ExactCoordinates)
        return PixelRect::Clamped(0, 0, width, height, width, height);
    // Rows strictly below the topmost point down to the lowest; crossings
    // lie between the points' columns, a pixel either way for rounding.
    return PixelRect::Clamped(int64_t{minX} - 1, int64_t{minY} + 1, int64_t{maxX} + 2, int64_t{maxY} + 1, width,
                              height);
}

SelectionMask SelectionOps::MagicWandMask(std::span<const uint8_t> rgba, uint32_t width, uint32_t height,
                                          uint32_t seedX, uint32_t seedY, uint8_t tolerance, bool contiguous) {
    SelectionMask mask(static_cast<size_t>(width) * height, 0);
    const auto inBuffer = [&](size_t index) { return index * 4 + 4 <= rgba.size(); };
    if (seedX >= width || seedY >= height) return mask;
    const size_t seed = static_cast<size_t>(seedY) * width + seedX;
    if (!inBuffer(seed)) return mask;
    const uint8_t* s = rgba.data() + seed * 4;
    const auto similar = [&](size_t index) {
        const uint8_t* p = rgba.data() + index * 4;
        for (int c = 0; c < 4; ++c)
            if (std::abs(int(p[c]) - int(s[c])) > tolerance) return false;
        return true;
    };
    if (!contiguous) {
        const size_t pixels = std::min(mask.size(), rgba.size() / 4);
        for (size_t i = 0; i < pixels; ++i)
            if (similar(i)) mask[i] = 255;
        return mask;
    }
    std::deque<size_t> queue{seed};
    mask[seed] = 255;
    const auto visit = [&](size_t index) {
        if (mask[index] || !inBuffer(index) || !similar(index)) return;
        mask[index] = 255;
        queue.push_back(index);
    };
    while (!queue.empty()) {
        const size_t i = queue.front();
        queue.pop_front();
        const uint32_t x = static_cast<uint32_t>(i % width), y = static_cast<uint32_t>(i / width);
        if (x > 0) visit(i - 1);
        if (x + 1 < width) visit(i + 1);
        if (y > 0) visit(i - width);
        if (y + 1 < height) visit(i + width);
    }
    return mask;
}

SelectionMask SelectionOps::FromLayerAlpha(const Layer& layer, uint32_t canvasWidth, uint32_t canvasHeight) {
    SelectionMask mask(static_cast<size_t>(canvasWidth) * canvasHeight, 0);
    const size_t lw = layer.Width, lh = layer.Height;
    if (layer.Pixels.empty() || layer.Pixels.size() < lw * lh * 4) return mask;
    const auto [ox, oy] = layer.CanvasOrigin();
    for (size_t ly = 0; ly < lh; ++ly) {
        const int64_t y = oy + static_cast<int64_t>(ly);
        if (y < 0 || y >= canvasHeight) continue;
        for (size_t lx = 0; lx < lw; ++lx) {
            const int64_t x = ox + static_cast<int64_t>(lx);
            if (x < 0 || x >= canvasWidth) continue;
            mask[static_cast<size_t>(y) * canvasWidth + static_cast<size_t>(x)] = layer.Pixels[(ly * lw + lx) * 4 + 3];
        }
    }
    return mask;
}

void SelectionOps::GrowMask(std::span<uint8_t> mask, uint32_t width, uint32_t height, uint32_t pixels) {
    if (pixels == 0 || !Fits(mask, width, height)) return;
    WithDistanceUpTo(mask, width, height, false, false, pixels, [&](const auto* d, size_t first, uint32_t count) {
        const auto limit = Limit(d, pixels);
        uint8_t* m = mask.data() + first;
        // Both sides read at every pixel, so that the loop runs in vectors.
        for (uint32_t x = 0; x < count; ++x) {
            const uint8_t reached = d[x] <= limit ? 255 : 0;
            m[x] = m[x] != 0 ? m[x] : reached;
        }
    });
}

void SelectionOps::ShrinkMask(std::span<uint8_t> mask, uint32_t width, uint32_t height, uint32_t pixels) {
    if (pixels == 0 || !Fits(mask, width, height)) return;
    WithDistanceUpTo(mask, width, height, true, true, pixels, [&](const auto* d, size_t first, uint32_t count) {
        const auto limit = Limit(d, pixels);
        uint8_t* m = mask.data() + first;
        for (uint32_t x = 0; x < count; ++x) m[x] = d[x] <= limit ? 0 : m[x];
    });
}

void SelectionOps::BorderMask(std::span<uint8_t> mask, uint32_t width, uint32_t height, uint32_t pixels) {
    if (pixels == 0 || !Fits(mask, width, height)) return;
    // A selected pixel stays exactly when erosion would remove it.
    WithDistanceUpTo(mask, width, height, true, true, pixels, [&](const auto* d, size_t first, uint32_t count) {
        const auto limit = Limit(d, pixels);
        uint8_t* m = mask.data() + first;
        for (uint32_t x = 0; x < count; ++x) m[x] = d[x] > limit ? 0 : m[x];
    });
}

void SelectionOps::FeatherMask(std::span<uint8_t> mask, uint32_t width, uint32_t height, float radius) {
    // NaN is no radius at all; it would otherwise make every probe count.
    if (!(radius > 0.0f) || !Fits(mask, width, height)) return;
    // Probes clamped into the mask never come closer than the pixel they land
    // on, so the nearest selected pixel within the radius decides.
    const double r = radius;
    const double r2 = r * r;
    SquaredDistanceToSelected(mask, width, height, [&](uint32_t y, const double* d2) {
        uint8_t* row = mask.data() + static_cast<size_t>(y) * width;
        for (uint32_t x = 0; x < width; ++x) {
            if (row[x]) {
                row[x] = 255;
                continue;
            }
            if (!(d2[x] <= r2)) continue;
            const double t = 1.0 - std::min(1.0, std::sqrt(d2[x]) / r);
            row[x] = RoundToByte(t * t * (3.0 - 2.0 * t) * 255.0);
        }
    });
}

void SelectionOps::SmoothMask(std::span<uint8_t> mask, uint32_t width, uint32_t height, uint32_t radius) {
    if (radius == 0 || !Fits(mask, width, height)) return;
    // The window is separable: edge replication clamps each axis on its own.
    const int64_t r = radius, w = width, h = height;
    const auto windowSums = [r](const auto& read, int64_t n, auto* out) {
        std::vector<__int128> prefix(static_cast<size_t>(n) + 1, 0);
        for (int64_t i = 0; i < n; ++i) prefix[i + 1] = prefix[i] + read(i);
        for (int64_t i = 0; i < n; ++i) {
            const int64_t lo = std::max<int64_t>(0, i - r), hi = std::min<int64_t>(n - 1, i + r);
            __int128 sum = prefix[hi + 1] - prefix[lo];
            sum += static_cast<__int128>(read(0)) * std::max<int64_t>(0, r - i);
            sum += static_cast<__int128>(read(n - 1)) * std::max<int64_t>(0, i + r - (n - 1));
            out[i] = sum;
        }
    };
    std::vector<__int128> rows(mask.size());
    for (int64_t y = 0; y < h; ++y)
        windowSums([&](int64_t x) -> __int128 { return mask[static_cast<size_t>(y * w + x)]; }, w, rows.data() + y * w);
    const __int128 count = static_cast<__int128>(2 * r + 1) * (2 * r + 1);
    std::vector<__int128> column(static_cast<size_t>(h));
    for (int64_t x = 0; x < w; ++x) {
        windowSums([&](int64_t y) { return rows[static_cast<size_t>(y * w + x)]; }, h, column.data());
        for (int64_t y = 0; y < h; ++y) mask[static_cast<size_t>(y * w + x)] = static_cast<uint8_t>(column[y] / count);
    }
}

void SelectionOps::InvertMask(std::span<uint8_t> mask) {
    for (uint8_t& v : mask) v = static_cast<uint8_t>(255 - v);
}

SelectionMask SelectionOps::CombineMasks(const SelectionMask* existing, SelectionMask incoming, SelectionMode mode) {
    if (!existing || existing->size() != incoming.size() || mode == SelectionMode::Replace) return incoming;
    SelectionMask out = *existing;
    // The masks as one row, both boxes all of it.
    const auto size = static_cast<uint32_t>(std::min<size_t>(out.size(), INT32_MAX));
    const PixelRect whole{0, 0, static_cast<int32_t>(size), size > 0 ? 1 : 0};
    CombineMasksWithin(out, incoming, size, whole, whole, mode);
    return out;
}

void SelectionOps::CombineMasksWithin(std::span<uint8_t> existing, std::span<const uint8_t> incoming, uint32_t width,
                                      PixelRect existingBox, PixelRect incomingBox, SelectionMode mode) {
    if (existing.size() != incoming.size() || mode == SelectionMode::Replace || width == 0) return;
    const auto rowOf = [&](std::span<const uint8_t> mask, int32_t y, int32_t x0, int32_t x1) {
        return mask.subspan(static_cast<size_t>(y) * width + static_cast<size_t>(x0), static_cast<size_t>(x1 - x0));
    };
    // Outside the incoming box its bytes are zero: adding or taking away
    // nothing leaves the existing bytes, meeting nothing clears them (and
    // outside its own box the existing mask is zero already).
    if (mode == SelectionMode::Intersect) {
        for (int32_t y = existingBox.Y0; y < existingBox.Y1; ++y) {
            const auto row = existing.subspan(static_cast<size_t>(y) * width, width);
            const bool meets = y >= incomingBox.Y0 && y < incomingBox.Y1;
            const int32_t cut0 = meets ? std::clamp(incomingBox.X0, existingBox.X0, existingBox.X1) : existingBox.X1;
            const int32_t cut1 = meets ? std::clamp(incomingBox.X1, cut0, existingBox.X1) : existingBox.X1;
            std::fill(row.begin() + existingBox.X0, row.begin() + cut0, uint8_t{0});
            std::fill(row.begin() + cut1, row.begin() + existingBox.X1, uint8_t{0});
        }
    }
    // A loop of its own for each mode: the choice made once, not at every byte.
    const auto combine = [&](auto op) {
        for (int32_t y = incomingBox.Y0; y < incomingBox.Y1; ++y) {
            const auto n = rowOf(incoming, y, incomingBox.X0, incomingBox.X1);
            uint8_t* e = existing.data() + static_cast<size_t>(y) * width + static_cast<size_t>(incomingBox.X0);
            for (size_t i = 0; i < n.size(); ++i) e[i] = static_cast<uint8_t>(op(int{e[i]}, int{n[i]}));
        }
    };
    switch (mode) {
        case SelectionMode::Add: combine([](int a, int b) { return std::min(255, a + b); }); break;
        case SelectionMode::Subtract: combine([](int a, int b) { return b < a ? a - b : 0; }); break;
        // Where either is zero, so is the smaller.
        case SelectionMode::Intersect: combine([](int a, int b) { return std::min(a, b); }); break;
        default: combine([](int, int b) { return b; }); break;
    }
}

PixelRect SelectionOps::CombinedBox(bool hasExisting, PixelRect existing, PixelRect incoming, SelectionMode mode) {
    if (!hasExisting || mode == SelectionMode::Replace) return incoming;
    switch (mode) {
        case SelectionMode::Add:
            if (existing.IsEmpty()) return incoming;
            return incoming.IsEmpty() ? existing : existing.Union(incoming);
        case SelectionMode::Subtract: return existing;
        case SelectionMode::Intersect: {
            const PixelRect both = existing.Intersect(incoming);
            return both.IsEmpty() ? PixelRect{} : both;
        }
        default: return incoming;
    }
}

SelectionMask SelectionOps::TranslateMask(std::span<const uint8_t> mask, uint32_t width, uint32_t height, int32_t dx,
                                          int32_t dy) {
    SelectionMask out(static_cast<size_t>(width) * height, 0);
    if (mask.empty()) return out;
    if (dx == 0 && dy == 0) {
        std::copy_n(mask.begin(), std::min(mask.size(), out.size()), out.begin());
        return out;
    }
    for (int64_t y = 0; y < height; ++y) {
        const int64_t sy = y - dy;
        if (sy < 0 || sy >= height) continue;
        for (int64_t x = 0; x < width; ++x) {
            const int64_t sx = x - dx;
            if (sx < 0 || sx >= width) continue;
            const size_t src = static_cast<size_t>(sy * width + sx);
            if (src < mask.size()) out[static_cast<size_t>(y * width + x)] = mask[src];
        }
    }
    return out;
}

SelectionMask SelectionOps::TransformMask(std::span<const uint8_t> mask, uint32_t width, uint32_t height, bool bilinear,
                                          float tx, float ty, float sx, float sy, float angle, float pivotX,
                                          float pivotY) {
    if (mask.empty() || width == 0 || height == 0) return SelectionMask(static_cast<size_t>(width) * height, 0);
    const auto nearWhole = [](float v) { return std::abs(v - RoundHalfEven(v)) <= 0.001f; };
    if (std::abs(sx - 1.0f) < 0.001f && std::abs(sy - 1.0f) < 0.001f && std::abs(angle) < 0.0001f && nearWhole(tx) &&
        nearWhole(ty))
        return TranslateMask(mask, width, height, SaturatingCast<int32_t>(RoundHalfEven(tx)),
                             SaturatingCast<int32_t>(RoundHalfEven(ty)));
    const auto guard = [](float s) -> double {
        if (std::abs(s) >= 0.000001f) return s;
        return s < 0.0f ? -0.000001 : 0.000001;
    };
    const double gsx = guard(sx), gsy = guard(sy);
    const double c = std::cos(double(angle)), s = std::sin(double(angle));
    const auto at = [&](int64_t x, int64_t y) -> double {
        if (x < 0 || y < 0 || x >= width || y >= height) return 0.0;
        const size_t i = static_cast<size_t>(y * width + x);
        return i < mask.size() ? mask[i] : 0.0;
    };
    SelectionMask out(static_cast<size_t>(width) * height, 0);
    const double stepX = c / gsx, stepY = -s / gsy;
    for (int64_t y = 0; y < height; ++y) {
        const double u = 0.0 - tx - pivotX, v = double(y) - ty - pivotY;
        double srcX = pivotX + (u * c + v * s) / gsx;
        double srcY = pivotY + (v * c - u * s) / gsy;
        for (int64_t x = 0; x < width; ++x, srcX += stepX, srcY += stepY) {
            uint8_t value = 0;
            if (bilinear) {
                const double fx0 = std::floor(srcX), fy0 = std::floor(srcY);
                if (!(fx0 >= -1.0 && fx0 < width && fy0 >= -1.0 && fy0 < height)) continue;
                const int64_t x0 = static_cast<int64_t>(fx0), y0 = static_cast<int64_t>(fy0);
                const double fx = srcX - fx0, fy = srcY - fy0;
                const double a = at(x0, y0), b = at(x0 + 1, y0), cc = at(x0, y0 + 1), d = at(x0 + 1, y0 + 1);
                const double top = a + (b - a) * fx, bottom = cc + (d - cc) * fx;
                value = RoundToByte(top + fy * (bottom - top));
            } else {
                const double rx = RoundHalfEven(srcX), ry = RoundHalfEven(srcY);
                if (!(rx >= 0.0 && rx < width && ry >= 0.0 && ry < height)) continue;
                value = static_cast<uint8_t>(at(static_cast<int64_t>(rx), static_cast<int64_t>(ry)));
            }
            out[static_cast<size_t>(y * width + x)] = value;
        }
    }
    return out;
}

void SelectionOps::WeightBySelection(std::span<uint8_t> after, std::span<const uint8_t> before,
                                     std::span<const uint8_t> mask) {
    if (after.size() != before.size() || after.size() != mask.size() * 4) return;
    for (size_t i = 0; i < mask.size(); ++i) {
        const unsigned m = mask[i];
        if (m == 255) continue;
        for (size_t c = i * 4; c < i * 4 + 4; ++c)
            after[c] = static_cast<uint8_t>((before[c] * (255 - m) + after[c] * m + 127) / 255);
    }
}

std::optional<MaskBounds> SelectionOps::GetMaskBoundingBox(std::span<const uint8_t> mask, uint32_t width,
                                                           uint32_t height) {
    if (mask.empty() || width == 0 || height == 0) return std::nullopt;
    MaskBounds b{width, height, 0, 0};
    bool found = false;
    const size_t n = std::min(mask.size(), static_cast<size_t>(width) * height);
    for (size_t i = 0; i < n; ++i) {
        if (!mask[i]) continue;
        const uint32_t x = static_cast<uint32_t>(i % width), y = static_cast<uint32_t>(i / width);
        b.MinX = std::min(b.MinX, x);
        b.MaxX = std::max(b.MaxX, x);
        b.MinY = std::min(b.MinY, y);
        b.MaxY = std::max(b.MaxY, y);
        found = true;
    }
    if (!found) return std::nullopt;
    return b;
}

}  // namespace zamo
