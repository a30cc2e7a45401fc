#include "fx/SoftEdgeDistance.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/Parallel.h"
#include "core/Simd.h"
#include "fx/Edt.h"
#include "fx/ScratchBuffers.h"

namespace zamo::SoftEdge {

namespace {

// Rows above and below a band that are swept with it. A distance below the
// reach comes from a seed within the reach plus one pixel along steps that
// all stay that close to both ends, so the margin (twice that) holds every
// step that a distance in the band is carried by.
int64_t MarginRows(float reach) { return 2 * static_cast<int64_t>(std::ceil(reach)) + 4; }

// The two sweeps over rows [first, end) of the image, which act as if they
// were the whole image; rows [keepFirst, keepEnd) of the result go to out.
// Which pixels of a window of rows lie within margin pixels of a seed along
// both axes (a square around each seed, which holds the circle of that
// radius), and which rows hold any of them.
struct NearSeeds {
    std::vector<uint8_t> Pixels;
    std::vector<uint8_t> Rows;
};

NearSeeds SeedNeighbourhood(const uint8_t* window, size_t width, size_t rows, int64_t margin) {
    NearSeeds near{ScratchBuffers::Bytes(width * rows, ScratchBuffers::Contents::Any), std::vector<uint8_t>(rows)};
    const auto m = static_cast<size_t>(margin);
    // Along rows: a seed within m columns; then along columns: such a pixel
    // within m rows, counted in a window that slides down the rows.
    std::vector<uint8_t> across = ScratchBuffers::Bytes(width * rows, ScratchBuffers::Contents::Any);
    std::vector<int32_t> seeds(width + 1);
    for (size_t y = 0; y < rows; ++y) {
        const uint8_t* row = window + y * width;
        for (size_t x = 0; x < width; ++x) seeds[x + 1] = seeds[x] + (row[x] != 0);
        for (size_t x = 0; x < width; ++x)
            across[y * width + x] = seeds[std::min(width, x + m + 1)] > seeds[x > m ? x - m : 0];
    }
    std::vector<int32_t> count(width);
    for (size_t y = 0; y < std::min(rows, m); ++y)
        for (size_t x = 0; x < width; ++x) count[x] += across[y * width + x];
    for (size_t y = 0; y < rows; ++y) {
        if (y + m < rows)
            for (size_t x = 0; x < width; ++x) count[x] += across[(y + m) * width + x];
        if (y > m)
            for (size_t x = 0; x < width; ++x) count[x] -= across[(y - m - 1) * width + x];
        uint8_t any = 0;
        for (size_t x = 0; x < width; ++x) any |= near.Pixels[y * width + x] = count[x] > 0;
        near.Rows[y] = any;
    }
    ScratchBuffers::Keep(std::move(across));
    return near;
}

// The steps a distance is carried by: to the eight neighbours and the
// eight a knight's move away, each at its own length, so that an edge that
// runs off the axes and diagonals is measured along those steps, a little
// farther than in a straight line, as merged images show. Going down the
// rows, a pixel takes the steps from the pixel before it and from the two
// rows above; going up, from the pixel after it and the two rows below.
// Those rows' steps are the same either way: from the row next to it, the
// pixel there (1), beside it (sqrt 2) and two beside it (sqrt 5); from the
// row beyond, the pixels beside it (sqrt 5).
constexpr float Diagonal = 1.41421356f, Knight = 2.23606798f;

// The distances of a window's rows, and which pixels take steps (those near
// a seed: see SweepWindow).
struct SweptRows {
    float* D;
    const uint8_t* Near;
    int32_t Width, Rows;
};

constexpr int32_t Lanes = 8;
using Floats = float __attribute__((vector_size(4 * Lanes)));
using Ints = int32_t __attribute__((vector_size(4 * Lanes)));
using Bytes = uint8_t __attribute__((vector_size(Lanes)));

ZAMO_SIMD_INLINE Floats Load(const float* from) {
    Floats v;
    std::memcpy(&v, from, sizeof v);
    return v;
}

// The lanes whose pixels take steps, or none.
ZAMO_SIMD_INLINE bool AnyNear(const uint8_t* near) {
    uint64_t bits;
    std::memcpy(&bits, near, sizeof bits);
    return bits != 0;
}

ZAMO_SIMD_INLINE Ints NearLanes(const uint8_t* near) {
    Bytes bytes;
    std::memcpy(&bytes, near, sizeof bytes);
    return __builtin_convertvector(bytes, Ints) != 0;
}

// std::min(best, offer) lane by lane: the offer where it is smaller.
ZAMO_SIMD_INLINE Floats Least(Floats best, Floats offer) { return offer < best ? offer : best; }

ZAMO_SIMD_INLINE bool NoLane(Ints m) {
    int32_t any = 0;
    for (int32_t l = 0; l < Lanes; ++l) any |= m[l];
    return any == 0;
}

// One pixel's steps from the rows before it (next, and beyond when there is
// one); the sides of the window end them.
ZAMO_SIMD_INLINE void TakeFromRowsAt(float* row, const float* next, const float* beyond, int32_t width, int32_t x) {
    float best = row[x];
    auto offer = [&](const float* from, int32_t at, float length) __attribute__((always_inline)) {
        if (at >= 0 && at < width) best = std::min(best, from[at] + length);
    };
    offer(next, x - 1, Diagonal);
    offer(next, x, 1.0f);
    offer(next, x + 1, Diagonal);
    offer(next, x - 2, Knight);
    offer(next, x + 2, Knight);
    if (beyond) {
        offer(beyond, x - 1, Knight);
        offer(beyond, x + 1, Knight);
    }
    row[x] = best;
}

// Row y's steps from the rows before it, eight pixels at a time where every
// step stays within the window; the distances there are final already.
ZAMO_SIMD_INLINE void TakeFromRows(const SweptRows& s, int32_t y, int32_t sign) {
    const int32_t y1 = y - sign, y2 = y - 2 * sign;
    if (y1 < 0 || y1 >= s.Rows) return;
    const auto w = static_cast<size_t>(s.Width);
    float* row = s.D + w * static_cast<size_t>(y);
    const uint8_t* near = s.Near + w * static_cast<size_t>(y);
    const float* next = s.D + w * static_cast<size_t>(y1);
    const float* beyond = y2 >= 0 && y2 < s.Rows ? s.D + w * static_cast<size_t>(y2) : nullptr;
    int32_t x = 0;
    for (; x < std::min(2, s.Width); ++x)
        if (near[x]) TakeFromRowsAt(row, next, beyond, s.Width, x);
    for (; x + Lanes <= s.Width - 2; x += Lanes) {
        if (!AnyNear(near + x)) continue;
        const Floats old = Load(row + x);
        Floats best = Least(old, Load(next + x - 1) + Diagonal);
        best = Least(best, Load(next + x) + 1.0f);
        best = Least(best, Load(next + x + 1) + Diagonal);
        best = Least(best, Load(next + x - 2) + Knight);
        best = Least(best, Load(next + x + 2) + Knight);
        if (beyond) {
            best = Least(best, Load(beyond + x - 1) + Knight);
            best = Least(best, Load(beyond + x + 1) + Knight);
        }
        const Floats taken = NearLanes(near + x) ? best : old;
        std::memcpy(row + x, &taken, sizeof taken);
    }
    for (; x < s.Width; ++x)
        if (near[x]) TakeFromRowsAt(row, next, beyond, s.Width, x);
}

// Row y's step from the pixel before it, in the sweep's order. A group of
// eight pixels none of which gains by the step from the distance beside it
// as it stands is passed over: the first that gains in a group has a
// neighbour the step along the row has not changed (or one already final).
ZAMO_SIMD_INLINE void TakeAlongRow(const SweptRows& s, int32_t y, int32_t sign) {
    const auto w = static_cast<size_t>(s.Width);
    float* row = s.D + w * static_cast<size_t>(y);
    const uint8_t* near = s.Near + w * static_cast<size_t>(y);
    auto take = [&](int32_t x) __attribute__((always_inline)) {
        if (near[x]) row[x] = std::min(row[x], row[x - sign] + 1.0f);
    };
    if (sign > 0) {
        int32_t x = 1;
        for (; x + Lanes <= s.Width; x += Lanes) {
            if (!AnyNear(near + x) || NoLane((Load(row + x - 1) + 1.0f < Load(row + x)) & NearLanes(near + x)))
                continue;
            for (int32_t i = x; i < x + Lanes; ++i) take(i);
        }
        for (; x < s.Width; ++x) take(x);
    } else {
        int32_t x = s.Width - 2;
        for (; x + 1 >= Lanes; x -= Lanes) {
            const int32_t first = x + 1 - Lanes;
            if (!AnyNear(near + first) ||
                NoLane((Load(row + first + 1) + 1.0f < Load(row + first)) & NearLanes(near + first)))
                continue;
            for (int32_t i = x; i >= first; --i) take(i);
        }
        for (; x >= 0; --x) take(x);
    }
}

ZAMO_SIMD_INLINE void SweepRowBody(const SweptRows& s, int32_t y, int32_t sign) {
    TakeFromRows(s, y, sign);
    TakeAlongRow(s, y, sign);
}

void SweepRow(const SweptRows& s, int32_t y, int32_t sign) { SweepRowBody(s, y, sign); }
ZAMO_TARGET_AVX2 void SweepRowWide(const SweptRows& s, int32_t y, int32_t sign) { SweepRowBody(s, y, sign); }

// The two sweeps over rows [first, end) of the image, which act as if they
// were the whole image; rows [keepFirst, keepEnd) of the result go to out.
// Pixels farther than the margin from every seed are left out of the
// sweeps: they are not reached, and no distance within the reach is carried
// through them, for the reason the bands' margin gives.
void SweepWindow(std::span<const uint8_t> weight, int32_t width, int64_t first, int64_t end, int64_t keepFirst,
                 int64_t keepEnd, float reach, int64_t margin, std::span<float> out) {
    const auto w = static_cast<size_t>(width);
    const size_t n = w * static_cast<size_t>(end - first);
    const uint8_t* window = weight.data() + static_cast<size_t>(first) * w;
    const size_t skip = static_cast<size_t>(keepFirst - first) * w;
    float* target = out.data() + static_cast<size_t>(keepFirst) * w;
    const size_t kept = static_cast<size_t>(keepEnd - keepFirst) * w;
    // Without a seed nothing is reached (out reads Unreached already); with
    // nothing but seeds each keeps its own distance, which no other beats.
    if (std::none_of(window, window + n, [](uint8_t v) { return v != 0; })) return;
    if (std::find(window, window + n, uint8_t{0}) == window + n) {
        for (size_t i = 0; i < kept; ++i) {
            const float v = -window[skip + i] / 255.0f;
            target[i] = v < reach ? v : Edt::Unreached;
        }
        return;
    }
    std::vector<float> d = ScratchBuffers::Floats(n, ScratchBuffers::Contents::Any);
    std::fill(d.begin(), d.end(), Edt::Unreached);
    for (size_t i = 0; i < n; ++i)
        if (window[i] != 0) d[i] = -window[i] / 255.0f;
    const auto rows = static_cast<int32_t>(end - first);
    NearSeeds near = SeedNeighbourhood(window, w, static_cast<size_t>(rows), margin);
    // Only pixels near a seed take steps. A seed's own distance (0 or less)
    // gains nothing by one: a step is a pixel or more long and starts at -1
    // or more.
    const SweptRows swept{d.data(), near.Pixels.data(), width, rows};
    const auto sweepRow = ActiveSimdLevel() == SimdLevel::Avx2 ? &SweepRowWide : &SweepRow;
    for (int32_t y = 0; y < rows; ++y)
        if (near.Rows[static_cast<size_t>(y)]) sweepRow(swept, y, 1);
    for (int32_t y = rows - 1; y >= 0; --y)
        if (near.Rows[static_cast<size_t>(y)]) sweepRow(swept, y, -1);
    for (size_t i = 0; i < kept; ++i) {
        const float v = d[skip + i];
        target[i] = v < reach ? v : Edt::Unreached;
    }
    ScratchBuffers::Keep(std::move(d));
    ScratchBuffers::Keep(std::move(near.Pixels));
}

}  // namespace

std::vector<float> Distance(std::span<const uint8_t> weight, int32_t width, int32_t height, float reach,
                            int32_t bandRows) {
    std::vector<float> out =
        ScratchBuffers::Floats(static_cast<size_t>(width) * static_cast<size_t>(height), ScratchBuffers::Contents::Any);
    std::fill(out.begin(), out.end(), Edt::Unreached);
    if (width <= 0 || height <= 0) return out;
    const float limit = std::isfinite(reach) ? std::max(reach, 0.0f) : static_cast<float>(width + height);
    const int64_t margin = MarginRows(std::min(limit, static_cast<float>(width + height)));
    // About two dozen bands keep every core busy on a large image; a band of
    // at least four margins keeps the rows swept twice within half a sweep
    // more of the image, and one of 128 rows or more within a third for
    // short reaches (a small image, such as a tile of effects drawn beside
    // other tiles, is left to few bands). The bands follow from the image
    // and the reach alone.
    const int64_t band = bandRows > 0 ? bandRows : std::max<int64_t>({128, 4 * margin, (height + 23) / 24});
    const int64_t bands = (height + band - 1) / band;
    ParallelFor(0, bands, [&](int64_t firstBand, int64_t endBand) {
        for (int64_t b = firstBand; b < endBand; ++b) {
            const int64_t keepFirst = b * band, keepEnd = std::min<int64_t>(height, keepFirst + band);
            SweepWindow(weight, width, std::max<int64_t>(0, keepFirst - margin),
                        std::min<int64_t>(height, keepEnd + margin), keepFirst, keepEnd, limit, margin, out);
        }
    });
    return out;
}

}  // namespace zamo::SoftEdge
