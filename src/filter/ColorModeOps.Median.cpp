// The median filter: comparison networks over shared column sorts for the
// 3 x 3 and 5 x 5 windows and, for every larger one, the constant-time
// histogram median. Each column of a tile keeps
// a histogram of its window's rows (256 fine bins in 16 coarse groups); the
// kernel's coarse histogram slides along the row by adding the entering
// column and removing the leaving one, and a fine group is brought up to date
// only when the median falls in it. The cost per pixel does not grow with
// the radius.
#include <algorithm>
#include <array>
#include <cstring>
#include <type_traits>
#include <vector>

#include "core/Parallel.h"
#include "core/Simd.h"
#include "core/SimdLanes.h"
#include "document/Layer.h"
#include "filter/ColorModeOps.h"
#include "filter/MedianNetworks.h"
#include "filter/RegionFilters.h"

namespace zamo {

namespace {

// Thirty-two bytes as one vector (the baseline build splits each operation
// in two), and sixteen.
using Bytes32 = uint8_t __attribute__((vector_size(32)));
using Bytes16 = uint8_t __attribute__((vector_size(16)));

using SimdLanes::LoadVector;
using SimdLanes::StoreVector;

namespace Net = MedianNetworks;

// Bytes of a row whose sorted columns are held at once: few enough for the
// first-level cache.
constexpr int64_t Stretch = 512;

// The column at byte k of the S rows, sorted into sorted + rank * pitch + k.
template <int R, typename T>
ZAMO_SIMD_INLINE void SortColumn(const uint8_t* const* rows, int64_t from, uint8_t* sorted, int64_t pitch, int64_t k) {
    constexpr int S = Net::Network<R>::Side;
    std::array<T, S> v;
    for (int i = 0; i < S; ++i) v[i] = LoadVector<T>(rows[i] + from + k);
    Net::Run<Net::Network<R>::Column>(v);
    for (int i = 0; i < S; ++i) StoreVector(sorted + i * pitch + k, v[i]);
}

// The median at byte k from the sorted columns at k, k + 4, ... (a pixel's
// neighbours are four bytes away).
template <int R, typename T>
ZAMO_SIMD_INLINE void MedianOfColumns(const uint8_t* sorted, int64_t pitch, uint8_t* out, int64_t k) {
    constexpr int S = Net::Network<R>::Side;
    std::array<T, S * S> v;
    for (int i = 0; i < S; ++i)
        for (int j = 0; j < S; ++j) v[i * S + j] = LoadVector<T>(sorted + i * pitch + k + 4 * j);
    Net::Run<Net::Network<R>::Window>(v);
    StoreVector(out + k, v[Net::Network<R>::Out]);
}

// Output bytes j0..j1 of a row whose windows lie whole within the rows and
// the row's width, into out (byte j0 first): each column is sorted once and
// serves the S windows it lies in.
template <int R>
ZAMO_SIMD_INLINE void WholeWindows(const uint8_t* const* rows, int64_t j0, int64_t j1, uint8_t* sorted, uint8_t* out) {
    constexpr int64_t V = sizeof(Bytes32), Reach = 4 * R, Pitch = Stretch + 2 * Reach;
    // Each pass ends with a vector that overlaps the one before where the
    // bytes do not fill one; what it writes again is the same.
    const auto pass = [](int64_t n, auto&& step) __attribute__((always_inline)) {
        if (n < V) {
            for (int64_t k = 0; k < n; ++k) step(k, uint8_t{});
            return;
        }
        for (int64_t k = 0; k + V <= n; k += V) step(k, Bytes32{});
        if (n % V != 0) step(n - V, Bytes32{});
    };
    for (int64_t s0 = j0; s0 < j1; s0 += Stretch) {
        const int64_t s1 = std::min(j1, s0 + Stretch), from = s0 - Reach;
        uint8_t* o = out + (s0 - j0);
        pass(
            s1 - s0 + 2 * Reach, [&](int64_t k, auto lanes) __attribute__((always_inline)) {
                SortColumn<R, decltype(lanes)>(rows, from, sorted, Pitch, k);
            });
        pass(
            s1 - s0, [&](int64_t k, auto lanes)
                         __attribute__((always_inline)) { MedianOfColumns<R, decltype(lanes)>(sorted, Pitch, o, k); });
    }
}

// The medians of windows cut at the layer's edges, a vector of pixels'
// channels at a time. A window of n values is made whole with zeros and 255s
// so that its median keeps the middle place: with m = floor(n / 2) it takes
// S * S / 2 - m zeros, which sit below its own values, and 255s for the
// rest, which sit above, so its value of rank m is the whole window's of
// rank S * S / 2. Pixels x0..x1 go to out (pixel x0 first).
template <int R, typename V>
ZAMO_SIMD_INLINE void CutWindowsOf(const uint8_t* const* rows, int32_t width, int32_t x0, int32_t x1, uint8_t* out) {
    using N = Net::Network<R>;
    constexpr int S = N::Side, Lanes = sizeof(V), Pixels = Lanes / 4;
    int32_t rowsIn = 0;
    for (int i = 0; i < S; ++i) rowsIn += rows[i] != nullptr;
    for (int32_t first = x0; first < x1; first += Pixels) {
        const int32_t count = std::min(Pixels, x1 - first);
        // Column by column, as the column network takes them.
        alignas(32) uint8_t slots[S][S][Lanes];
        for (int32_t p = 0; p < Pixels; ++p) {
            // Lanes past the last pixel repeat it and are not written.
            const int32_t x = first + std::min(p, count - 1);
            const int32_t columnsIn = std::min(width, x + R + 1) - std::max(0, x - R);
            int32_t zeros = S * S / 2 - rowsIn * columnsIn / 2;
            for (int j = 0; j < S; ++j) {
                const int32_t sx = x + j - R;
                for (int i = 0; i < S; ++i) {
                    uint8_t* slot = slots[j][i] + 4 * p;
                    if (sx >= 0 && sx < width && rows[i]) {
                        std::memcpy(slot, rows[i] + 4 * static_cast<size_t>(sx), 4);
                    } else {
                        std::memset(slot, zeros > 0 ? 0 : 255, 4);
                        --zeros;
                    }
                }
            }
        }
        std::array<V, S * S> v;
        for (int j = 0; j < S; ++j) {
            std::array<V, S> column;
            for (int i = 0; i < S; ++i) column[i] = LoadVector<V>(slots[j][i]);
            Net::Run<N::Column>(column);
            for (int i = 0; i < S; ++i) v[i * S + j] = column[i];
        }
        Net::Run<N::Window>(v);
        alignas(32) uint8_t medians[Lanes];
        StoreVector(medians, v[N::Out]);
        std::memcpy(out + 4 * static_cast<size_t>(first - x0), medians, 4 * static_cast<size_t>(count));
    }
}

// Four pixels at a time where no more are cut (the sides of a row), eight
// along a whole cut row.
template <int R>
ZAMO_SIMD_INLINE void CutWindows(const uint8_t* const* rows, int32_t width, int32_t x0, int32_t x1, uint8_t* out) {
    if (x1 - x0 <= 4)
        CutWindowsOf<R, Bytes16>(rows, width, x0, x1, out);
    else
        CutWindowsOf<R, Bytes32>(rows, width, x0, x1, out);
}

// Output pixels x0..x1 of a row of the median of radius R (out: pixel x0):
// rows[i] is the row R - i above the output row, null beyond the layer.
template <int R>
ZAMO_SIMD_INLINE void NetworkRowImpl(const uint8_t* const* rows, int32_t width, int32_t x0, int32_t x1, uint8_t* sorted,
                                     uint8_t* out) {
    bool whole = true;
    for (int i = 0; i < 2 * R + 1; ++i) whole &= rows[i] != nullptr;
    const int32_t i0 = whole ? std::clamp(R, x0, x1) : x1, i1 = whole ? std::clamp(width - R, i0, x1) : x1;
    CutWindows<R>(rows, width, x0, i0, out);
    if (i0 < i1)
        WholeWindows<R>(rows, 4 * int64_t{i0}, 4 * int64_t{i1}, sorted, out + 4 * static_cast<size_t>(i0 - x0));
    CutWindows<R>(rows, width, i1, x1, out + 4 * static_cast<size_t>(i1 - x0));
}

template <int R>
void NetworkRowBaseline(const uint8_t* const* rows, int32_t width, int32_t x0, int32_t x1, uint8_t* sorted,
                        uint8_t* out) {
    NetworkRowImpl<R>(rows, width, x0, x1, sorted, out);
}
template <int R>
ZAMO_TARGET_AVX2 void NetworkRowAvx2(const uint8_t* const* rows, int32_t width, int32_t x0, int32_t x1, uint8_t* sorted,
                                     uint8_t* out) {
    NetworkRowImpl<R>(rows, width, x0, x1, sorted, out);
}

template <int R>
void NetworkRow(const uint8_t* const* rows, int32_t width, int32_t x0, int32_t x1, uint8_t* out) {
    thread_local std::vector<uint8_t> sorted;
    sorted.resize((2 * R + 1) * (Stretch + 8 * R));
    (ActiveSimdLevel() == SimdLevel::Avx2 ? NetworkRowAvx2<R> : NetworkRowBaseline<R>)(rows, width, x0, x1,
                                                                                       sorted.data(), out);
}

// The region of the median of radius R by its network, row by row.
template <int R>
void NetworkMedian(ConstRgbaView source, PixelRect region, RgbaView destination) {
    ParallelFor(
        region.Y0, region.Y1,
        [&](int64_t begin, int64_t end) {
            std::array<const uint8_t*, 2 * R + 1> rows;
            for (int64_t y = begin; y < end; ++y) {
                for (int i = 0; i <= 2 * R; ++i) {
                    const int64_t sy = y - R + i;
                    rows[i] =
                        sy >= 0 && sy < source.Height ? source.Row(static_cast<int32_t>(sy), 0, 0).data() : nullptr;
                }
                NetworkRow<R>(rows.data(), source.Width, region.X0, region.X1,
                              destination.Row(static_cast<int32_t>(y - region.Y0), 0, destination.Width).data());
            }
        },
        std::max<int64_t>(1, 16384 / std::max<int64_t>(1, region.Width())));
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

// A thread keeps its histograms' memory from one median to the next: freed,
// it goes back to the system, and a worker faulting in fresh pages for it
// again (forty for a 64 x 64 selection at radius 5) spends a third as long
// again as the median itself. Past this size (wide tiles at radii beyond
// the 16-bit counts) the memory is let go at the end of each run of tiles.
constexpr size_t KeptScratchBytes = size_t{1} << 20;

template <typename Count>
MedianScratch<Count>& ThreadScratch() {
    thread_local MedianScratch<Count> scratch;
    return scratch;
}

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
        MedianScratch<Count>& scratch = ThreadScratch<Count>();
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
        if (scratch.Columns.capacity() * sizeof(Count) > KeptScratchBytes) scratch.Columns = {};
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
        NetworkMedian<1>(source, region, destination);
    } else if (r == 2) {
        NetworkMedian<2>(source, region, destination);
    } else if ((2 * int64_t{r} + 1) * (2 * int64_t{r} + 1) <= 65535) {
        RunHistogramMedian<uint16_t>(job);
    } else {
        RunHistogramMedian<uint32_t>(job);
    }
}

void ColorModeOps::MedianFilter(Layer& layer, uint32_t radius) {
    const int32_t w = static_cast<int32_t>(layer.Width), h = static_cast<int32_t>(layer.Height);
    if (radius == 0 || w <= 0 || h <= 0) return;
    // The networks need only the rows around each one: they filter in place.
    const uint32_t r = std::min<uint32_t>(radius, static_cast<uint32_t>(std::max(w, h)));
    if (r <= 2) {
        RegionFilters::FilterRowsInPlace(layer, static_cast<int32_t>(r),
                                         [r, w](const uint8_t* const* rows, uint8_t* out) {
                                             if (r == 1)
                                                 NetworkRow<1>(rows, w, 0, w, out);
                                             else
                                                 NetworkRow<2>(rows, w, 0, w, out);
                                         });
        return;
    }
    RegionFilters::FilterWholeLayer(layer, [radius](ConstRgbaView source, PixelRect region, RgbaView out) {
        RegionFilters::Median(source, region, out, radius);
    });
}

void ColorModeOps::ApplyMedianFilter(Layer& layer, const JsonValue* parameters) {
    MedianFilter(layer, GetUInt("radius", 1, parameters));
}

}  // namespace zamo
