// The median filter: shared column sorts for the 3 x 3 window and, for every
// larger one, the constant-time histogram median. Each column of a tile keeps
// a histogram of its window's rows (256 fine bins in 16 coarse groups); the
// kernel's coarse histogram slides along the row by adding the entering
// column and removing the leaving one, and a fine group is brought up to date
// only when the median falls in it. The cost per pixel does not grow with
// the radius.
#include <algorithm>
#include <array>
#include <cstring>
#include <thread>
#include <type_traits>
#include <vector>

#include "core/Parallel.h"
#include "core/Simd.h"
#include "document/Layer.h"
#include "filter/ColorModeOps.h"
#include "filter/RegionFilters.h"

namespace zamo {

namespace {

// Thirty-two bytes as one vector; the baseline build splits each operation
// in two.
using Bytes32 = uint8_t __attribute__((vector_size(32)));

template <typename T>
ZAMO_SIMD_INLINE T Min(T x, T y) {
    return x < y ? x : y;
}
template <typename T>
ZAMO_SIMD_INLINE T Max(T x, T y) {
    return x < y ? y : x;
}
template <typename T>
ZAMO_SIMD_INLINE T Median3(T x, T y, T z) {
    return Max(Min(x, y), Min(Max(x, y), z));
}

template <typename T>
ZAMO_SIMD_INLINE T Load(const uint8_t* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
template <typename T>
ZAMO_SIMD_INLINE void Store(uint8_t* p, T v) {
    std::memcpy(p, &v, sizeof v);
}

// The three columns values above, at and below k sorted into lo, mid, hi.
template <typename T>
ZAMO_SIMD_INLINE void SortColumn(const uint8_t* a, const uint8_t* b, const uint8_t* c, uint8_t* lo, uint8_t* mid,
                                 uint8_t* hi, int64_t k) {
    const T x = Load<T>(a + k), y = Load<T>(b + k), z = Load<T>(c + k);
    const T l1 = Min(x, y), h1 = Max(x, y), h2 = Max(l1, z);
    Store(lo + k, Min(l1, z));
    Store(mid + k, Min(h1, h2));
    Store(hi + k, Max(h1, h2));
}

// The median of the nine values about k from the sorted columns k - 4, k and
// k + 4 (the stored arrays start four bytes before the span).
template <typename T>
ZAMO_SIMD_INLINE void CombineColumns(const uint8_t* lo, const uint8_t* mid, const uint8_t* hi, uint8_t* o, int64_t k) {
    const T low = Max(Max(Load<T>(lo + k), Load<T>(lo + k + 4)), Load<T>(lo + k + 8));
    const T high = Min(Min(Load<T>(hi + k), Load<T>(hi + k + 4)), Load<T>(hi + k + 8));
    Store(o + k, Median3(low, Median3(Load<T>(mid + k), Load<T>(mid + k + 4), Load<T>(mid + k + 8)), high));
}

// The full 3 x 3 windows of one row's bytes j0..j1 (channels interleaved, a
// pixel's neighbours 4 bytes away): each column of three is sorted once and
// serves the three windows it lies in; the median of nine is then the middle
// of the largest low, the middle of the middles and the smallest high.
ZAMO_SIMD_INLINE void Median3Span(const uint8_t* a, const uint8_t* b, const uint8_t* c, int64_t j0, int64_t j1,
                                  uint8_t* lo, uint8_t* mid, uint8_t* hi, uint8_t* o) {
    constexpr int64_t V = sizeof(Bytes32);
    const int64_t n = j1 - j0 + 8;
    a += j0 - 4, b += j0 - 4, c += j0 - 4;
    int64_t k = 0;
    for (; k + V <= n; k += V) SortColumn<Bytes32>(a, b, c, lo, mid, hi, k);
    for (; k < n; ++k) SortColumn<uint8_t>(a, b, c, lo, mid, hi, k);
    o += j0;
    k = 0;
    for (; k + V <= j1 - j0; k += V) CombineColumns<Bytes32>(lo, mid, hi, o, k);
    for (; k < j1 - j0; ++k) CombineColumns<uint8_t>(lo, mid, hi, o, k);
}

void Median3SpanBaseline(const uint8_t* a, const uint8_t* b, const uint8_t* c, int64_t j0, int64_t j1, uint8_t* lo,
                         uint8_t* mid, uint8_t* hi, uint8_t* o) {
    Median3Span(a, b, c, j0, j1, lo, mid, hi, o);
}
ZAMO_TARGET_AVX2 void Median3SpanAvx2(const uint8_t* a, const uint8_t* b, const uint8_t* c, int64_t j0, int64_t j1,
                                      uint8_t* lo, uint8_t* mid, uint8_t* hi, uint8_t* o) {
    Median3Span(a, b, c, j0, j1, lo, mid, hi, o);
}

// The median of the window of (x, y), cut at the source's edges: the value
// at rank floor(n / 2) of the n sorted values.
uint8_t CutMedian(ConstRgbaView src, int32_t x, int32_t y, int32_t r, int c) {
    std::array<uint8_t, 9> values;
    size_t n = 0;
    for (int32_t yy = std::max(0, y - r); yy < std::min(src.Height, y + r + 1); ++yy)
        for (int32_t xx = std::max(0, x - r); xx < std::min(src.Width, x + r + 1); ++xx)
            values[n++] = src.Pixels[static_cast<size_t>(yy) * src.Stride + 4 * static_cast<size_t>(xx) + c];
    std::nth_element(values.begin(), values.begin() + n / 2, values.begin() + n);
    return values[n / 2];
}

// One region row of the radius-1 median: full 3 x 3 windows by the network,
// the cut windows along the source's border by sorting.
void Median3Row(ConstRgbaView src, PixelRect region, RgbaView dst, int32_t y) {
    uint8_t* out = dst.Row(y - region.Y0, 0, dst.Width).data();
    const int32_t inner0 = std::max(region.X0, 1), inner1 = std::min(region.X1, src.Width - 1);
    auto cut = [&](int32_t x) {
        for (int c = 0; c < 4; ++c) out[4 * (x - region.X0) + c] = CutMedian(src, x, y, 1, c);
    };
    if (y == 0 || y == src.Height - 1 || inner0 >= inner1) {
        for (int32_t x = region.X0; x < region.X1; ++x) cut(x);
        return;
    }
    for (int32_t x = region.X0; x < inner0; ++x) cut(x);
    const size_t stride = src.Stride;
    const uint8_t* b = src.Pixels.data() + stride * y;
    const int64_t j0 = 4 * int64_t{inner0}, j1 = 4 * int64_t{inner1};
    thread_local std::vector<uint8_t> sorted;
    const auto columns = static_cast<size_t>(j1 - j0 + 8);
    if (sorted.size() < 3 * columns) sorted.resize(3 * columns);
    uint8_t* o = out - 4 * static_cast<int64_t>(region.X0);
    (ActiveSimdLevel() == SimdLevel::Avx2 ? Median3SpanAvx2 : Median3SpanBaseline)(
        b - stride, b, b + stride, j0, j1, sorted.data(), sorted.data() + columns, sorted.data() + 2 * columns, o);
    for (int32_t x = inner1; x < region.X1; ++x) cut(x);
}

// Sixteen bins of counts as one vector: 16-bit counts while a window holds at
// most 65535 values, 32-bit beyond.
template <typename Count>
using Group = std::conditional_t<std::is_same_v<Count, uint16_t>, uint16_t __attribute__((vector_size(32))),
                                 uint32_t __attribute__((vector_size(64)))>;

template <typename Count>
struct MedianScratch {
    // Per column of the tile (and its reach) and channel: 256 fine bins, then 16 coarse.
    std::vector<Count> Columns;
};

struct MedianJob {
    ConstRgbaView Source;
    PixelRect Region;
    RgbaView Destination;
    int32_t R;
};

constexpr size_t BinsPerChannel = 256 + 16;

template <typename Count>
ZAMO_SIMD_INLINE Group<Count> LoadGroup(const Count* p) {
    Group<Count> g;
    std::memcpy(&g, p, sizeof g);
    return g;
}

template <typename Count>
ZAMO_SIMD_INLINE void StoreGroup(Count* p, Group<Count> g) {
    std::memcpy(p, &g, sizeof g);
}

using U16x8 = uint16_t __attribute__((vector_size(16)));

// Running sums of eight 16-bit counts, by three shifts and adds.
ZAMO_SIMD_INLINE U16x8 PrefixSums(U16x8 v) {
    const U16x8 zero = {};
#if defined(__clang__)
    v += __builtin_shufflevector(zero, v, 0, 8, 9, 10, 11, 12, 13, 14);
    v += __builtin_shufflevector(zero, v, 0, 1, 8, 9, 10, 11, 12, 13);
    v += __builtin_shufflevector(zero, v, 0, 1, 2, 3, 8, 9, 10, 11);
#else
    v += __builtin_shuffle(zero, v, U16x8{0, 8, 9, 10, 11, 12, 13, 14});
    v += __builtin_shuffle(zero, v, U16x8{0, 1, 8, 9, 10, 11, 12, 13});
    v += __builtin_shuffle(zero, v, U16x8{0, 1, 2, 3, 8, 9, 10, 11});
#endif
    return v;
}

// The first bin of a group of sixteen at which the running count, starting
// from `below`, passes `half`; `below` becomes the count before that bin.
// The median lies in the group, so some bin passes.
template <typename Count>
ZAMO_SIMD_INLINE int RankInGroup(const Group<Count>& group, uint32_t half, uint32_t& below) {
    if constexpr (std::is_same_v<Count, uint16_t>) {
        // Branch-free: the running sums are ascending, so the bins at or
        // under the threshold form a prefix, and its length is the answer.
        U16x8 lo, hi;
        std::memcpy(&lo, &group, sizeof lo);
        std::memcpy(&hi, reinterpret_cast<const char*>(&group) + sizeof lo, sizeof hi);
        lo = PrefixSums(lo);
        hi = PrefixSums(hi) + lo[7];
        const U16x8 limit = U16x8{} + static_cast<uint16_t>(half - below);
        using Bytes16 = char __attribute__((vector_size(16)));
        const uint32_t under =
            static_cast<uint32_t>(__builtin_ia32_pmovmskb128(reinterpret_cast<Bytes16>(lo <= limit))) |
            static_cast<uint32_t>(__builtin_ia32_pmovmskb128(reinterpret_cast<Bytes16>(hi <= limit))) << 16;
        const int bin = __builtin_ctz(~under) / 2;
        if (bin > 0) below += bin <= 8 ? lo[bin - 1] : hi[bin - 9];
        return bin;
    } else {
        int bin = 0;
        while (below + group[bin] <= half) below += group[bin++];
        return bin;
    }
}

template <typename Count>
ZAMO_SIMD_INLINE void MedianTileImpl(const MedianJob& job, PixelRect tile, MedianScratch<Count>& s) {
    using G = Group<Count>;
    const ConstRgbaView& src = job.Source;
    const int32_t r = job.R, w = src.Width, h = src.Height;
    // Columns from one before the first window (the kernel starts one step
    // back) to the last window's end.
    const int32_t c0 = std::max(0, tile.X0 - r - 1), c1 = std::min(w, tile.X1 + r);
    const size_t columnBins = 4 * BinsPerChannel;
    s.Columns.assign(static_cast<size_t>(c1 - c0) * columnBins, 0);
    auto bins = [&](int32_t x, int c) __attribute__((always_inline)) {
        return s.Columns.data() + static_cast<size_t>(x - c0) * columnBins + static_cast<size_t>(c) * BinsPerChannel;
    };
    auto addRow = [&](int32_t y, Count delta) __attribute__((always_inline)) {
        const uint8_t* row = src.Pixels.data() + static_cast<size_t>(y) * src.Stride;
        for (int32_t x = c0; x < c1; ++x)
            for (int c = 0; c < 4; ++c) {
                const uint8_t v = row[4 * static_cast<size_t>(x) + c];
                Count* b = bins(x, c);
                b[v] += delta;
                b[256 + (v >> 4)] += delta;
            }
    };
    // The windows of the row before the first: each row step then removes
    // the row that leaves and adds the one that enters.
    for (int32_t y = std::max(0, tile.Y0 - r - 1); y < std::min(h, tile.Y0 + r); ++y) addRow(y, 1);

    for (int32_t y = tile.Y0; y < tile.Y1; ++y) {
        if (y - r - 1 >= 0) addRow(y - r - 1, static_cast<Count>(-1));
        if (y + r < h) addRow(y + r, 1);
        const uint32_t rows = static_cast<uint32_t>(std::min(h, y + r + 1) - std::max(0, y - r));
        uint8_t* out = job.Destination.Row(y - job.Region.Y0, tile.X0 - job.Region.X0, tile.X1 - job.Region.X0).data();
        for (int c = 0; c < 4; ++c) {
            G coarse = {};
            alignas(64) Count fine[256];
            // The column each fine group was last brought to; none yet.
            int32_t synced[16];
            std::fill(std::begin(synced), std::end(synced), INT32_MIN / 2);
            for (int32_t x = std::max(0, tile.X0 - r - 1); x < std::min(w, tile.X0 + r); ++x)
                coarse += LoadGroup<Count>(bins(x, c) + 256);
            for (int32_t x = tile.X0; x < tile.X1; ++x) {
                if (x + r < w) coarse += LoadGroup<Count>(bins(x + r, c) + 256);
                if (x - r - 1 >= 0) coarse -= LoadGroup<Count>(bins(x - r - 1, c) + 256);
                const uint32_t half = static_cast<uint32_t>(std::min(w, x + r + 1) - std::max(0, x - r)) * rows / 2;
                uint32_t below = 0;
                const int g = RankInGroup<Count>(coarse, half, below);
                Count* group = fine + 16 * g;
                G sums;
                if (x - synced[g] > r + 1) {
                    // Rebuilt from the window's columns when that is cheaper
                    // than stepping from the column it was last brought to.
                    sums = G{};
                    for (int32_t xx = std::max(0, x - r); xx < std::min(w, x + r + 1); ++xx)
                        sums += LoadGroup<Count>(bins(xx, c) + 16 * g);
                } else {
                    sums = LoadGroup<Count>(group);
                    for (int32_t xx = synced[g] + 1; xx <= x; ++xx) {
                        if (xx + r < w) sums += LoadGroup<Count>(bins(xx + r, c) + 16 * g);
                        if (xx - r - 1 >= 0) sums -= LoadGroup<Count>(bins(xx - r - 1, c) + 16 * g);
                    }
                }
                StoreGroup<Count>(group, sums);
                synced[g] = x;
                out[4 * (x - tile.X0) + c] = static_cast<uint8_t>(16 * g + RankInGroup<Count>(sums, half, below));
            }
        }
    }
}

template <typename Count>
void MedianTileBaseline(const MedianJob& job, PixelRect tile, MedianScratch<Count>& s) {
    MedianTileImpl(job, tile, s);
}
template <typename Count>
ZAMO_TARGET_AVX2 void MedianTileAvx2(const MedianJob& job, PixelRect tile, MedianScratch<Count>& s) {
    MedianTileImpl(job, tile, s);
}

template <typename Count>
void RunHistogramMedian(const MedianJob& job) {
    const PixelRect& region = job.Region;
    const int32_t r = job.R, w = static_cast<int32_t>(region.Width()), h = static_cast<int32_t>(region.Height());
    const int32_t tileWidth = std::min(w, 128);
    const int32_t bands = (w + tileWidth - 1) / tileWidth;
    // Rows are split only when there are too few bands to share out: each
    // split fills its columns' histograms again.
    const int32_t stripes = StripesForBands(bands, h, std::max(32, 2 * r));
    const bool avx2 = ActiveSimdLevel() == SimdLevel::Avx2;
    ParallelFor(0, static_cast<int64_t>(bands) * stripes, [&](int64_t begin, int64_t end) {
        MedianScratch<Count> scratch;
        for (int64_t t = begin; t < end; ++t) {
            const int32_t band = static_cast<int32_t>(t % bands), stripe = static_cast<int32_t>(t / bands);
            const PixelRect tile{region.X0 + band * tileWidth, region.Y0 + stripe * h / stripes,
                                 std::min(region.X1, region.X0 + (band + 1) * tileWidth),
                                 region.Y0 + (stripe + 1) * h / stripes};
            if (avx2)
                MedianTileAvx2<Count>(job, tile, scratch);
            else
                MedianTileBaseline<Count>(job, tile, scratch);
        }
    });
}

}  // namespace

void RegionFilters::Median(ConstRgbaView source, PixelRect region, RgbaView destination, uint32_t radius) {
    if (radius == 0 || region.IsEmpty()) {
        for (int32_t y = region.Y0; y < region.Y1; ++y) {
            const auto from = source.Row(y, region.X0, region.X1);
            std::copy(from.begin(), from.end(), destination.Row(y - region.Y0, 0, destination.Width).begin());
        }
        return;
    }
    const int32_t r =
        static_cast<int32_t>(std::min<uint32_t>(radius, static_cast<uint32_t>(std::max(source.Width, source.Height))));
    const MedianJob job{source, region, destination, r};
    if (r == 1) {
        ParallelFor(region.Y0, region.Y1, [&](int64_t begin, int64_t end) {
            for (int64_t y = begin; y < end; ++y) Median3Row(source, region, destination, static_cast<int32_t>(y));
        });
    } else if ((2 * int64_t{r} + 1) * (2 * int64_t{r} + 1) <= 65535) {
        RunHistogramMedian<uint16_t>(job);
    } else {
        RunHistogramMedian<uint32_t>(job);
    }
}

void ColorModeOps::MedianFilter(Layer& layer, uint32_t radius) {
    if (radius == 0) return;
    RegionFilters::FilterWholeLayer(layer, [radius](ConstRgbaView source, PixelRect region, RgbaView out) {
        RegionFilters::Median(source, region, out, radius);
    });
}

void ColorModeOps::ApplyMedianFilter(Layer& layer, const JsonValue* parameters) {
    MedianFilter(layer, GetUInt("radius", 1, parameters));
}

}  // namespace zamo
