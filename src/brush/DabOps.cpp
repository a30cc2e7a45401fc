#include "brush/DabOps.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <type_traits>

#include "brush/Brng.h"
#include "brush/BrushCore.h"
#include "brush/StyleMath.h"
#include "core/Numerics.h"
#include "core/Parallel.h"
#include "core/Simd.h"
#include "document/PixelRect.h"

namespace zamo::DabOps {

namespace {

// The pixels of a dab whose bounds run from (x0, y0) to (x1, y1), both
// corners included, clipped to the buffer.
PixelRect ClipRect(const DabTarget& target, float x0, float y0, float x1, float y1) {
    return PixelRect::Clamped(SaturatingCast<int32_t>(x0), SaturatingCast<int32_t>(y0),
                              int64_t{SaturatingCast<int32_t>(x1)} + 1, int64_t{SaturatingCast<int32_t>(y1)} + 1,
                              target.Width, target.Height);
}

PixelRect CandidateRect(const DabTarget& target, float x, float y, float r) {
    return ClipRect(target, std::floor(x - r - 0.5f), std::floor(y - r - 0.5f), std::ceil(x + r + 0.5f),
                    std::ceil(y + r + 0.5f));
}

bool FiniteDab(float x, float y, float size) { return std::isfinite(x) && std::isfinite(y) && std::isfinite(size); }

// AlphaBlendValues, inlined into the pixel loops so that the divisions of
// neighbouring pixels overlap.
[[gnu::always_inline]] inline uint32_t BlendOver(uint8_t dr, uint8_t dg, uint8_t db, uint8_t da, uint8_t sr, uint8_t sg,
                                                 uint8_t sb, uint8_t sa) {
    using StyleMath::PackValues;
    const float o = ByteUnitTable[sa];
    if (o <= 0.0f) return PackValues(dr, dg, db, da);
    if (o >= 1.0f) return PackValues(sr, sg, sb, sa);
    // Over a transparent pixel the general formula gives the source exactly:
    // (s o) / o and 255 o stay far within half a unit of s and sa.
    if (da == 0) return PackValues(sr, sg, sb, sa);
    const float r = ByteUnitTable[da];
    const float k = 1.0f - o;
    const float out = r * k + o;
    // Dividing by exactly 1 (the usual case over opaque pixels) changes nothing.
    if (out == 1.0f) {
        const auto opaque = [&](uint8_t d, uint8_t s) { return RoundToByte(d * r * k + s * o); };
        return PackValues(opaque(dr, sr), opaque(dg, sg), opaque(db, sb), 255);
    }
    const auto channel = [&](uint8_t d, uint8_t s) { return RoundToByte((d * r * k + s * o) / out); };
    return PackValues(channel(dr, sr), channel(dg, sg), channel(db, sb), RoundToByte(255.0f * out));
}

[[gnu::always_inline]] inline void StoreBlend(uint8_t* pixel, const uint8_t* base, const Rgba& colour, uint8_t alpha) {
    const uint32_t packed = BlendOver(base[0], base[1], base[2], base[3], colour[0], colour[1], colour[2], alpha);
    StyleMath::StorePacked(pixel, packed);
}

// Paints or erases one pixel with a dab alpha byte.
[[gnu::always_inline]] inline void PaintPixel(uint8_t* pixel, const Rgba& colour, bool erase, uint8_t alpha) {
    if (erase) {
        pixel[3] = RoundToByte(ByteUnitTable[pixel[3]] * (1.0f - ByteUnitTable[alpha]) * 255.0f);
    } else {
        StoreBlend(pixel, pixel, colour, alpha);
    }
}

// TipFalloff with its per-dab constants worked out once.
class Falloff {
public:
    Falloff(float radius, float hardness) {
        const float h = std::clamp(hardness, 0.0f, 1.0f);
        const float band = radius + 0.5f - radius * h;
        if (band < 1.0f) {
            start_ = radius + 0.5f - 1.0f;
            width_ = 1.0f;
        } else {
            start_ = radius * h;
            width_ = band;
        }
    }

    float Start() const { return start_; }
    float Width() const { return width_; }

    float operator()(float distance) const {
        // The flat core needs no division.
        if (distance <= start_) return 1.0f;
        const float e = std::clamp((distance - start_) / width_, 0.0f, 1.0f);
        return 1.0f - e * e * (3.0f - 2.0f * e);
    }

private:
    float start_;
    float width_;
};

// Rows of a dab at least this large are painted on the thread pool, in
// tasks of about this many pixels; below it a task costs more than it saves.
// Every kernel touches only the pixel (and coverage byte) it is handed, so the
// split never changes a byte.
constexpr int64_t ParallelDabPixels = 128 * 128;
constexpr int64_t PixelsPerTask = 8 * 1024;

// Hands rows(first, end) the rows of the rectangle, all at once or in tasks.
template <typename Rows>
void ForEachRows(const PixelRect& rect, const Rows& rows) {
    if (rect.Width() * rect.Height() < ParallelDabPixels) {
        rows(rect.Y0, rect.Y1);
        return;
    }
    ParallelFor(
        rect.Y0, rect.Y1,
        [&](int64_t first, int64_t end) { rows(static_cast<int32_t>(first), static_cast<int32_t>(end)); },
        std::max<int64_t>(1, PixelsPerTask / rect.Width()));
}

template <typename Row>
void ForEachRow(const PixelRect& rect, const Row& row) {
    ForEachRows(rect, [&](int32_t first, int32_t end) {
        for (int32_t i = first; i < end; ++i) row(i);
    });
}

// Hands the pixels [from, to) of row i of a dab to paint(pixel index,
// coverage, selection weight) where the coverage is positive.
template <typename Coverage, typename Paint>
[[gnu::always_inline]] inline void RasteriseRow(const DabTarget& target, float x, float y, const ITipSections* sections,
                                                float depth, const Coverage& coverage, const Paint& paint, int32_t i,
                                                int32_t from, int32_t to) {
    const float dy = static_cast<float>(i) - y;
    const size_t rowStart = static_cast<size_t>(i) * static_cast<size_t>(target.Width);
    for (int32_t j = from; j < to; ++j) {
        const size_t index = rowStart + static_cast<size_t>(j);
        const float m = StyleMath::MaskFactor(target.Mask, index);
        if (m == 0.0f) continue;
        const float dx = static_cast<float>(j) - x;
        float c = coverage(j, i, dx, dy);
        if (!(c > 0.0f)) continue;
        if (sections) {
            c = sections->Modulate(j, i, c, dx, dy, depth);
            if (!(c > 0.0f)) continue;
        }
        paint(index, c, m);
    }
}

// Walks the selected pixels of a dab and hands every one with positive
// coverage to paint(pixel index, coverage, selection weight). coverage(column,
// row, dx, dy) returns 0 or less outside the dab.
template <typename Coverage, typename Paint>
void Rasterise(const DabTarget& target, float x, float y, float r, const ITipSections* sections, Coverage coverage,
               Paint paint) {
    const float depth = sections ? sections->NextTextureDepth() : 0.0f;
    const PixelRect rect = CandidateRect(target, x, y, r);
    ForEachRow(rect,
               [&](int32_t i) { RasteriseRow(target, x, y, sections, depth, coverage, paint, i, rect.X0, rect.X1); });
}

// The footprint of the round and stamped kernels. Draws the dab's noise seed
// on construction, so it must be built once per dab, before the texture depth.
class RoundFootprint {
public:
    RoundFootprint(float size, float hardness, float roundness, std::span<const uint8_t> stamp, DabFlags flags)
        : size_(size), r_(std::max(0.5f, size * 0.5f)), falloff_(r_, hardness), stamp_(stamp), flags_(flags) {
        outer2_ = (r_ + 0.5f) * (r_ + 0.5f);
        hardSquare_ = flags.Aliased && flags.Square;
        if (!stamp_.empty()) {
            w_ = std::clamp(roundness, std::min(1.0f, 0.5f / r_), 1.0f);
            side_ = static_cast<int32_t>(RoundHalfEven(std::sqrt(static_cast<double>(stamp_.size()))));
            if (flags.Noise) {
                const uint32_t a = Brng::Current().NextU32();
                seedX_ = a * 73856093u;
                seedY_ = a * 19349663u;
            }
        }
    }

    float Radius() const { return r_; }
    // Neither stamped nor aliased: the falloff alone, as the wide rows paint it.
    bool Plain() const { return stamp_.empty() && !flags_.Aliased; }
    float Outer2() const { return outer2_; }
    const Falloff& Edge() const { return falloff_; }

    [[gnu::always_inline]] float operator()(int32_t column, int32_t row, float dx, float dy) const {
        if (hardSquare_) return std::fabs(dx) >= r_ || std::fabs(dy) >= r_ ? 0.0f : 1.0f;
        const float v = w_ == 1.0f ? dy : dy / w_;
        if (dx * dx + v * v > outer2_) return 0.0f;
        if (!stamp_.empty()) {
            const float sideF = static_cast<float>(side_);
            const int32_t sc = SaturatingCast<int32_t>(RoundHalfEven((dx + r_) * sideF / size_));
            const int32_t sr = SaturatingCast<int32_t>(RoundHalfEven((v + r_) * sideF / size_));
            float h = 0.0f;
            if (sc >= 0 && sr >= 0 && sc < side_ && sr < side_) {
                const size_t index = static_cast<size_t>(sr) * static_cast<size_t>(side_) + static_cast<size_t>(sc);
                // A stamp whose length is not a perfect square has a short last row.
                if (index < stamp_.size()) h = ByteUnitTable[stamp_[index]];
            }
            return ApplySampledTipFlags(column, row, flags_.Aliased, flags_.Noise, flags_.WetEdges, seedX_, h, seedY_);
        }
        const float distance = std::sqrt(dx * dx + dy * dy);
        if (flags_.Aliased) return distance <= r_ ? 1.0f : 0.0f;
        return falloff_(distance);
    }

private:
    float size_;
    float r_;
    Falloff falloff_;
    std::span<const uint8_t> stamp_;
    DabFlags flags_;
    float outer2_ = 1.0f;
    float w_ = 1.0f;
    int32_t side_ = 0;
    bool hardSquare_ = false;
    uint32_t seedX_ = 0;
    uint32_t seedY_ = 0;
};

// Eight pixels of a plain round dab at a time (no stamp, sections or
// aliasing), in 256-bit registers where the processor has them. Each lane
// takes the same single-precision operations in the same order as the pixel
// kernel (TipFalloff, the dab alpha and BlendOver), so the bytes are the same.
constexpr int32_t RowLanes = 8;
using Lanes = float __attribute__((vector_size(4 * RowLanes)));
using Ints = int32_t __attribute__((vector_size(4 * RowLanes)));
using Words = uint32_t __attribute__((vector_size(4 * RowLanes)));

struct RoundRow {
    float X;
    float Outer2;
    float Start;
    // The largest squared distance whose square root is at most Start: the
    // flat core of the falloff, told apart without the root.
    float Core2;
    float Width;
    float ColourAlpha;
    float Opacity;
    Rgba Colour;
    bool Erase;
    // The tip's sections with the dab's texture depth, or none.
    const ITipSections* Sections;
    float Depth;
    // The colour's channels as floats, which the blend lanes read rather
    // than convert again in every group.
    std::array<float, 3> Channels;
    // What the rows' spans leave past the outer bound and short of the
    // core's (see SpansOfRows).
    float OuterMargin;
    float CoreMargin;
};

[[gnu::always_inline]] inline Lanes Splat(float v) { return Lanes{} + v; }
[[gnu::always_inline]] inline Words SplatWord(uint32_t v) { return Words{} + v; }

// Eight bytes in and out of the low bytes of words.
using EightBytes = uint8_t __attribute__((vector_size(RowLanes)));
[[gnu::always_inline]] inline Words LoadBytes(const uint8_t* from) {
    EightBytes v;
    std::memcpy(&v, from, sizeof v);
    return __builtin_convertvector(v, Words);
}
[[gnu::always_inline]] inline void StoreBytes(uint8_t* to, Words v) {
    const EightBytes bytes = __builtin_convertvector(v, EightBytes);
    std::memcpy(to, &bytes, sizeof bytes);
}

// Whether any or every lane of a comparison is set: its halves folded
// together and their four sign bits taken in one instruction (baseline
// x86-64 has it for four floats).
using FourFloats = float __attribute__((vector_size(16)));

[[gnu::always_inline]] inline int32_t FoldedSigns(Ints mask, bool every) {
    const auto low = __builtin_shufflevector(mask, mask, 0, 1, 2, 3);
    const auto high = __builtin_shufflevector(mask, mask, 4, 5, 6, 7);
    return __builtin_ia32_movmskps(reinterpret_cast<FourFloats>(every ? low & high : low | high));
}
[[gnu::always_inline]] inline bool AnyLane(Ints mask) { return FoldedSigns(mask, false) != 0; }
[[gnu::always_inline]] inline bool EveryLane(Ints mask) { return FoldedSigns(mask, true) == 0xF; }

// The squared distances d with sqrt(d) <= start are those up to one bound,
// the square root rounding monotonically; this finds it by stepping from
// start squared, so the core test d <= bound answers exactly as the root's.
float CoreBound(float start) {
    if (start < 0.0f) return -1.0f;
    // Positive floats step to their neighbours through their bits.
    const auto step = [](float v, int32_t by) { return std::bit_cast<float>(std::bit_cast<int32_t>(v) + by); };
    float bound = start * start;
    while (bound > 0.0f && std::sqrt(bound) > start) bound = step(bound, -1);
    while (std::sqrt(step(bound, 1)) <= start) bound = step(bound, 1);
    return bound;
}

// BlendOver of eight source pixels (their alpha bytes ignored) at the alpha
// bytes a over eight opaque pixels d, in whole numbers. Over an opaque pixel
// the formula's alpha is 1 and each channel is (d (255 - a) + s a) / 255 in
// single precision, rounded: within 10^-4 of that quotient, which lies at
// least 1/510 from any half (255 is odd), so the rounding to the nearest
// whole number here gives the same byte for every d, s and a (the tests
// check all of them). The alpha channel works out to 255 alike, and a pixel
// that takes no paint (a = 0) keeps its bytes whatever its alpha. Channels 0
// and 2, then 1 and 3, are worked in the 16-bit halves of each word.
using Shorts = uint16_t __attribute__((vector_size(4 * RowLanes)));

// The terms of that blend that do not depend on d: the weight the pixel
// keeps and, for each pair of channels, the source's share with the rounding
// half added. A dab's flat core works them out once.
struct OpaqueTerms {
    Shorts Keep;
    Shorts Pair0;
    Shorts Pair1;
};

[[gnu::always_inline]] inline OpaqueTerms OpaqueTermsOf(Words s, Words a) {
    const Words pairs = SplatWord(0x00FF00FF);
    s |= 0xFF000000u;
    const Shorts weight = reinterpret_cast<Shorts>(a | (a << 16));
    return {255 - weight, reinterpret_cast<Shorts>(s & pairs) * weight + 128,
            reinterpret_cast<Shorts>((s >> 8) & pairs) * weight + 128};
}

[[gnu::always_inline]] inline Words OpaqueOverTerms(Words d, const OpaqueTerms& t) {
    const Words pairs = SplatWord(0x00FF00FF);
    const auto pair = [&](Words channels, Shorts share) __attribute__((always_inline)) {
        const Shorts sum = reinterpret_cast<Shorts>(channels) * t.Keep + share;
        return reinterpret_cast<Words>((sum + (sum >> 8)) >> 8);
    };
    return pair(d & pairs, t.Pair0) | (pair((d >> 8) & pairs, t.Pair1) << 8);
}

[[gnu::always_inline]] inline Words OpaqueOver(Words d, Words s, Words a) {
    return OpaqueOverTerms(d, OpaqueTermsOf(s, a));
}

// Whether all eight pixels are opaque, or all of those in lanes.
[[gnu::always_inline]] inline bool AllOpaque(Words d, Ints lanes = Ints{} - 1) {
    return EveryLane((reinterpret_cast<Ints>(d) >> 24 == -1) | ~lanes);
}

// RoundToByte, lane-wise, left as floats.
[[gnu::always_inline]] inline Lanes RoundLanes(Lanes v) {
    const Lanes top = Splat(255.0f);
    const Lanes clamped = v > Splat(0.0f) ? (v < top ? v : top) : Splat(0.0f);
    return (clamped + 8388608.0f) - 8388608.0f;
}

// Between bytes held in words and floats holding whole numbers 0 to 255.
[[gnu::always_inline]] inline Lanes ToLanes(Words v) {
    return __builtin_convertvector(reinterpret_cast<Ints>(v), Lanes);
}
[[gnu::always_inline]] inline Words ToWords(Lanes v) {
    return reinterpret_cast<Words>(__builtin_convertvector(v, Ints));
}

// x / 255 for lanes holding whole numbers 0 to 255, correctly rounded as
// the division is but without the divider, which the roots and the blend's
// quotients keep busy: the first product is exact (the high part has 16
// significant bits), and x / 255, x's eight bits repeated, never lies near
// enough a rounding tie for the low part's error to matter (the tests
// compare every byte with the division).
constexpr float ByteUnitHigh = std::bit_cast<float>(std::bit_cast<uint32_t>(1.0f / 255.0f) & ~0xFFu);
constexpr float ByteUnitLow = static_cast<float>(1.0 / 255.0 - static_cast<double>(ByteUnitHigh));

[[gnu::always_inline]] inline Lanes ByteUnits(Lanes x) { return x * ByteUnitHigh + x * ByteUnitLow; }

// Compiled without errno (see CMakeLists.txt), so this is one vector square
// root, correctly rounded like the scalar one.
[[gnu::always_inline]] inline Lanes SqrtLanes(Lanes v) {
    Lanes r{};
    for (int32_t l = 0; l < RowLanes; ++l) r[l] = std::sqrt(v[l]);
    return r;
}

// The dab's coverage and selection weight of the eight pixels from column j
// (mask points at column 0 of the row, or is null), as the pixel kernel
// works them out, and which of the eight it paints.
struct CoverageLanes {
    Lanes C;
    Lanes M;
    Ints Inside;
    bool Any;
};

// Built apart with and without sections, so that rows without them keep
// their registers. Eight pixels known to lie in the flat core (inCore) take
// full coverage without a distance; with FindCore, so do eight whose
// distances all lie within it (the rims of rows that split off their core
// groups seldom hold such a group, and work out its coverage as any other).
// Unchecked, for a caller whose alpha of 0 paints nothing, leaves lanes of
// zero coverage Inside rather than test for them.
template <bool Sectioned, bool FindCore = true, bool Unchecked = false>
[[gnu::always_inline]] inline CoverageLanes CoverLanes(const RoundRow& k, const uint8_t* mask, int32_t j, int32_t row,
                                                       float dy, Lanes dy2, Ints lanes, bool inCore) {
    const Lanes steps = {0, 1, 2, 3, 4, 5, 6, 7};
    const Lanes one = Splat(1.0f);
    const Lanes zero = Splat(0.0f);
    const Lanes dx = (static_cast<float>(j) + steps) - k.X;
    const Lanes d2 = dx * dx + dy2;
    CoverageLanes out{};
    out.Inside = inCore ? lanes : (d2 <= k.Outer2) & lanes;
    out.M = one;
    if (mask) {
        out.M = ByteUnits(ToLanes(LoadBytes(mask + j)));
        out.Inside &= out.M != zero;
    }
    out.Any = AnyLane(out.Inside);
    if (!out.Any) return out;
    if (inCore || (FindCore && EveryLane(d2 <= k.Core2))) {
        // All eight in the flat core: full coverage, no root or division.
        out.C = one;
    } else {
        const Lanes distance = SqrtLanes(d2);
        // Past the start of the falloff e is never below 0; before it the
        // coverage is 1 whatever e is.
        Lanes e = (distance - k.Start) / k.Width;
        e = e < one ? e : one;
        out.C = distance <= k.Start ? one : one - e * e * (3.0f - 2.0f * e);
        if (!Unchecked) out.Inside &= out.C > zero;
        // The sections need to know which pixels are left; painting a group
        // none of whose lanes are is only wasted work.
        if (Sectioned) out.Any = AnyLane(out.Inside);
    }
    if (Sectioned && out.Any) {
        // The sections modulate each pixel the dab covers, left to right, as
        // the pixel kernel asks them.
        for (int32_t l = 0; l < RowLanes; ++l) {
            if (!out.Inside[l]) continue;
            out.C[l] = k.Sections->Modulate(j + l, row, out.C[l], dx[l], dy, k.Depth);
            if (!(out.C[l] > 0.0f)) out.Inside[l] = 0;
        }
        out.Any = AnyLane(out.Inside);
    }
    return out;
}

// The columns of one row of a dab worth walking, within the row's [from,
// to): [Begin, End) holds every pixel within the dab's outer bound (with a
// margin, never fewer) and is at least eight wide unless empty; [CoreBegin,
// CoreEnd) holds only pixels of the flat core (a margin short of it, never
// more). Both come from the row's distance to the centre; the lanes still
// test every pixel of the outer span, so the margins only cost time.
struct RowSpan {
    int32_t Begin = 0;
    int32_t End = 0;
    int32_t CoreBegin = 0;
    int32_t CoreEnd = 0;

    bool InCore(int32_t j) const { return j >= CoreBegin && j + RowLanes <= CoreEnd; }
};

// The rows [First, End) and columns [From, To) of a dab whose centre lies
// on row Y, in buffers of Width pixels a row.
struct DabRows {
    size_t Width;
    int32_t First, End, From, To;
    float Y;
};

// The whole number at or below (FloorToInts) or at or above (CeilToInts)
// each lane, held to [low, high], as integers. The lanes are held first,
// which leaves the result as it is and keeps them within the integers'
// range, then truncated and stepped down or up where that left them above or
// below the lane.
[[gnu::always_inline]] inline Lanes HeldLanes(Lanes v, int32_t low, int32_t high) {
    const Lanes lo = Splat(static_cast<float>(low));
    const Lanes hi = Splat(static_cast<float>(high));
    return v < lo ? lo : (hi < v ? hi : v);
}
[[gnu::always_inline]] inline Ints FloorToInts(Lanes v, int32_t low, int32_t high) {
    const Lanes held = HeldLanes(v, low, high);
    const Ints whole = __builtin_convertvector(held, Ints);
    return whole + (__builtin_convertvector(whole, Lanes) > held);
}
[[gnu::always_inline]] inline Ints CeilToInts(Lanes v, int32_t low, int32_t high) {
    const Lanes held = HeldLanes(v, low, high);
    const Ints whole = __builtin_convertvector(held, Ints);
    return whole - (__builtin_convertvector(whole, Lanes) < held);
}

// The spans of eight rows at the distances dy from the centre (the rows'
// columns [from, to) at least eight wide), worked out together so that
// their square roots share instructions.
struct RowSpans {
    Ints Begin, End, CoreBegin, CoreEnd;

    RowSpan Row(int32_t l) const { return {Begin[l], End[l], CoreBegin[l], CoreEnd[l]}; }
};

[[gnu::always_inline]] inline RowSpans SpansOfRows(const RoundRow& k, Lanes dy, int32_t from, int32_t to) {
    const Lanes zero = Splat(0.0f);
    const Lanes one = Splat(1.0f);
    const Lanes x = Splat(k.X);
    const Lanes dy2 = dy * dy;
    // The squared distances of a row's pixels are dx^2 + dy^2 rounded, which
    // never falls below dy^2: a row past the outer bound has none inside.
    const Lanes outer = k.Outer2 - dy2;
    const Ints live = outer >= zero;
    // The margin past the root covers the roundings of dx^2 + dy^2.
    const Lanes reach = SqrtLanes(live ? outer : zero) + k.OuterMargin;
    RowSpans spans;
    // Every pixel inside lies within the reach of x: the whole columns
    // from x less the reach to x plus it.
    spans.Begin = CeilToInts(x - reach, from, to);
    spans.End = FloorToInts(x + reach, from - 1, to - 1) + 1;
    const Ints empty = ~live | (spans.Begin == spans.End);
    // Widened to one group where narrower; the row is at least that wide.
    const Ints narrow = spans.End - spans.Begin < RowLanes;
    const Ints begin = spans.End - RowLanes < from ? Ints{} + from : spans.End - RowLanes;
    const Ints end = begin + RowLanes > to ? Ints{} + to : begin + RowLanes;
    spans.Begin = empty ? Ints{} + from : (narrow ? begin : spans.Begin);
    spans.End = empty ? Ints{} + from : (narrow ? end : spans.End);
    // The margin short of the root keeps dx^2 + dy^2 at least about twice
    // the margin times the root below the core bound, far more than its
    // roundings.
    const Lanes core = k.Core2 - dy2;
    const Ints hasCore = core >= one;
    const Lanes half = SqrtLanes(hasCore ? core : one) - k.CoreMargin;
    spans.CoreBegin = hasCore ? CeilToInts(x - half, from - RowLanes, to) : Ints{} + from;
    spans.CoreEnd = hasCore ? FloorToInts(x + half, from - RowLanes - 1, to - 1) + 1 : Ints{} + from;
    return spans;
}

// Hands row(i, dy, span) each row of a dab whose columns are at least eight
// wide, with its span; returns where the groups end in every row: the rows'
// end, or their start when they are narrower, for the pixel kernel.
template <typename Row>
[[gnu::always_inline]] inline int32_t ForEachRowSpan(const RoundRow& k, const DabRows& r, const Row& row) {
    if (r.To - r.From < RowLanes) return r.From;
    const Lanes steps = {0, 1, 2, 3, 4, 5, 6, 7};
    if (r.To - r.From <= 2 * RowLanes) {
        // Rows of one or two groups: their spans would save nothing.
        for (int32_t i = r.First; i < r.End; ++i) row(i, static_cast<float>(i) - r.Y, RowSpan{r.From, r.To, 0, 0});
        return r.To;
    }
    for (int32_t first = r.First; first < r.End; first += RowLanes) {
        const Lanes dy = (static_cast<float>(first) + steps) - r.Y;
        const RowSpans spans = SpansOfRows(k, dy, r.From, r.To);
        const int32_t count = std::min(RowLanes, r.End - first);
        for (int32_t l = 0; l < count; ++l) row(first + l, dy[l], spans.Row(l));
    }
    return r.To;
}

// A group of eight pixels whose coverage is worked out: the buffer index of
// its first pixel, the lanes it paints and one value for each lane. The
// round rows' paint reads no lanes: their value is an alpha of 0 in the
// lanes left out, which paints nothing.
struct CoveredGroup {
    Lanes Value;
    Ints Inside;
    size_t At;
};

// Covered groups waiting for their paint, kept across the rows of a dab:
// the coverage of many groups, long chains of roots and divisions that
// touch no pixel, then overlaps instead of waiting on each group's blend.
// Flush paints them in the order they were covered.
struct GroupBatch {
    static constexpr int32_t Size = 32;
    CoveredGroup Groups[Size];
    int32_t Count = 0;

    template <typename Paint>
    [[gnu::always_inline]] void Flush(const Paint& paint) {
        for (int32_t g = 0; g < Count; ++g) paint(Groups[g]);
        Count = 0;
    }
};

// BlendOver of the dab colour at alpha a (alpha: the same bytes as floats)
// over the pixels d, with its shortcuts: nothing, the colour itself, and the
// colour over a transparent pixel.
// Lanes outside painted are left to the caller; where every other one is
// opaque or takes no paint, the whole-number blend serves.
[[gnu::always_inline]] inline Words BlendLanes(const RoundRow& k, Words d, Words a, Lanes alpha, Ints painted) {
    const Words bytes = SplatWord(0xFF);
    const Words colour = SplatWord(StyleMath::PackValues(k.Colour[0], k.Colour[1], k.Colour[2], 0));
    const Words da = d >> 24;
    if (EveryLane(reinterpret_cast<Ints>((da == 255u) | (a == 0u)) | ~painted)) return OpaqueOver(d, colour, a);
    // Each channel's quotient is a mean of d's and the colour's weighted by
    // r rest and o, which its roundings take at most a few parts in 10^7
    // past 255, and 255 out at most as far: never to 255.5.
    const Lanes o = ByteUnits(alpha);
    const Lanes r = ByteUnits(ToLanes(da));
    const Lanes rest = 1.0f - o;
    const Lanes out = r * rest + o;
    // The sum of a lane from 0 to below 255.5 with 2^23 rounds it to the
    // nearest whole number, half to even, as RoundLanes does, and holds it in
    // the low bits below those of 2^23 (0x4B000000), which the shifts of the
    // other channels push out of the word: the sums shifted and added are the
    // bytes packed, plus those bits once. (A NaN lane gives some word, so
    // such lanes must be ones the caller drops.)
    const auto channel = [&](uint32_t shift) {
        const Lanes dc = ToLanes((d >> shift) & bytes);
        const float s = k.Channels[shift / 8];
        return reinterpret_cast<Words>((dc * r * rest + s * o) / out + 8388608.0f) << shift;
    };
    const Words blended = channel(0) + channel(8) + channel(16) +
                          (reinterpret_cast<Words>(255.0f * out + 8388608.0f) << 24) - 0x4B000000u;
    const Words over = ((da == 0u) | (a == 255u)) ? colour | (a << 24) : blended;
    return a == 0u ? d : over;
}

// The pixels keep their colour and take the alpha of from reduced by the
// share removed (0..1).
[[gnu::always_inline]] inline Words EraseLanes(Words pixels, Words from, Lanes removed) {
    const Lanes kept = RoundLanes(ByteUnits(ToLanes(from >> 24)) * (1.0f - removed) * 255.0f);
    return (pixels & SplatWord(0x00FFFFFF)) | (ToWords(kept) << 24);
}

// Hands group(j, lanes) groups of eight that together cover the columns
// [from, to) of a row whose groups may reach column end (at least eight past
// the row's start): each group lies within the row, and lanes marks the
// columns of [from, to) that no earlier group took. A segment's last group
// steps back to end where it would pass it.
template <typename Group>
[[gnu::always_inline]] inline void ForEachGroupIn(int32_t from, int32_t to, int32_t end, const Group& group) {
    const Ints steps = {0, 1, 2, 3, 4, 5, 6, 7};
    int32_t j = from;
    for (; j + RowLanes <= to; j += RowLanes) group(j, Ints{} - 1);
    if (j < to) {
        const int32_t at = std::min(j, end - RowLanes);
        const Ints columns = (Ints{} + at) + steps;
        group(at, (columns >= j) & (columns < to));
    }
}

// Covers the span of one row (at buffer index start; mask points at column 0
// of the row, or is null) eight pixels at a time for paint. Without sections
// the row falls in three: the rim on the left, the groups of the flat core,
// and the rim on the right; core groups without a selection go to
// core(buffer index, lanes) at once, with no coverage to work out, the rest
// through the batch. value(cover) is what a group of the coverage hands the
// paint. A segment's last group reaches past the span, up to column reach
// (the end of the dab's columns), rather than step back over the group
// before it, whose paint may still be on its way to memory; it paints
// nothing there.
template <bool Sectioned, bool CheapCore, typename Value, typename Paint, typename Core>
[[gnu::always_inline]] inline void CoverRow(const RoundRow& k, const uint8_t* mask, size_t start, const RowSpan& span,
                                            int32_t reach, int32_t i, float dy, const Value& value, const Paint& paint,
                                            const Core& core, GroupBatch& batch) {
    const Lanes dy2 = Splat(dy * dy);
    if constexpr (Sectioned) {
        // Each group painted as soon as it is covered: with the sections asked
        // pixel by pixel, a batch would gain nothing.
        ForEachGroupIn(
            span.Begin, span.End, reach, [&](int32_t j, Ints lanes) __attribute__((always_inline)) {
                const CoverageLanes cover = CoverLanes<true>(k, mask, j, i, dy, dy2, lanes, span.InCore(j));
                if (!cover.Any) return;
                CoveredGroup group;
                group.Value = value(cover);
                group.Inside = cover.Inside;
                group.At = start + static_cast<size_t>(j);
                paint(group);
            });
    } else {
        const auto cover = [&](int32_t j, Ints lanes, bool inCore) __attribute__((always_inline)) {
            const CoverageLanes covered =
                CoverLanes<false, !CheapCore, CheapCore>(k, mask, j, i, dy, dy2, lanes, inCore);
            if (!covered.Any) return;
            CoveredGroup& group = batch.Groups[batch.Count];
            group.Value = value(covered);
            group.Inside = covered.Inside;
            group.At = start + static_cast<size_t>(j);
            if (++batch.Count == GroupBatch::Size) batch.Flush(paint);
        };
        const auto rim = [&](int32_t from, int32_t to) __attribute__((always_inline)) {
            ForEachGroupIn(
                from, to, reach, [&](int32_t j, Ints lanes) __attribute__((always_inline)) { cover(j, lanes, false); });
        };
        if constexpr (!CheapCore) {
            // A core group costs about what a rim group does: the groups run
            // from the row's start, which takes the fewest.
            ForEachGroupIn(
                span.Begin, span.End, reach, [&](int32_t j, Ints lanes) __attribute__((always_inline)) {
                    const bool inCore = span.InCore(j);
                    if (inCore && !mask) {
                        core(start + static_cast<size_t>(j), lanes);
                    } else {
                        cover(j, lanes, inCore);
                    }
                });
            return;
        }
        // The rim's groups on the left run on into the core to a whole group;
        // the core's groups then take the core to its end, the last of them
        // only the columns left of it, so that the rim on the right starts
        // where the core ends. The core is painted first (its groups never
        // meet the rim's but the last, which keeps what lies past the core's
        // end as it finds it), so that both rims are walked by one loop.
        int32_t leftEnd = span.End;
        int32_t rightFrom = span.End;
        if (span.CoreEnd - span.CoreBegin >= RowLanes) {
            const int32_t coreBegin = std::clamp(span.CoreBegin, span.Begin, span.End);
            const int32_t coreEnd = std::clamp(span.CoreEnd, coreBegin, span.End);
            const int32_t coreFrom = span.Begin + (coreBegin - span.Begin + RowLanes - 1) / RowLanes * RowLanes;
            if (coreEnd - coreFrom >= RowLanes) {
                const auto coreGroup = [&](int32_t j, Ints lanes) __attribute__((always_inline)) {
                    if (mask) {
                        cover(j, lanes, true);
                    } else {
                        core(start + static_cast<size_t>(j), lanes);
                    }
                };
                int32_t j = coreFrom;
                for (; j + RowLanes <= coreEnd; j += RowLanes) coreGroup(j, Ints{} - 1);
                if (j < coreEnd && j + RowLanes <= reach) {
                    const Ints steps = {0, 1, 2, 3, 4, 5, 6, 7};
                    coreGroup(j, (Ints{} + j) + steps < coreEnd);
                    j = coreEnd;
                }
                leftEnd = coreFrom;
                rightFrom = j;
            }
        }
        const int32_t rims[2][2] = {{span.Begin, leftEnd}, {rightFrom, span.End}};
#pragma GCC unroll 1
        for (const auto& [from, to] : rims) rim(from, to);
    }
}

// Every row of a dab through CoverRow, then what the batch still holds;
// paint(erase) gives the paint and makeCore(erase, paint) the paint of a
// group of the flat core (CheapCore when it costs less than a rim group),
// built apart for erasing so that neither way works out the other's pixels.
// Returns where the groups end in every row.
template <bool Sectioned, bool CheapCore, typename Value, typename MakePaint, typename MakeCore>
[[gnu::always_inline]] inline int32_t CoverRows(const RoundRow& k, const uint8_t* mask, const DabRows& r,
                                                const Value& value, const MakePaint& makePaint,
                                                const MakeCore& makeCore) {
    const auto walk = [&](auto erase) __attribute__((always_inline)) {
        const auto paint = makePaint(erase);
        const auto core = makeCore(erase, paint);
        GroupBatch batch;
        const int32_t done = ForEachRowSpan(
            k, r, [&](int32_t i, float dy, const RowSpan& span) __attribute__((always_inline)) {
                const size_t start = static_cast<size_t>(i) * r.Width;
                CoverRow<Sectioned, CheapCore>(k, mask ? mask + start : nullptr, start, span, r.To, i, dy, value, paint,
                                               core, batch);
            });
        batch.Flush(paint);
        return done;
    };
    return k.Erase ? walk(std::true_type{}) : walk(std::false_type{});
}

// The rows of a dab (pixels and mask point at the buffers' start); returns
// where the groups end in every row. Inlined into a baseline and a 256-bit
// copy.
template <bool Sectioned>
[[gnu::always_inline]] inline int32_t PaintRoundRowsBody(const RoundRow& constants, uint8_t* pixels,
                                                         const uint8_t* mask, const DabRows& rows) {
    // Copies, which the pixel stores cannot alias, so they stay in registers.
    const RoundRow k = constants;
    const DabRows r = rows;
    const Lanes one = Splat(1.0f);
    // The alpha of a fully covered pixel without a selection.
    const Lanes coreAlpha = RoundLanes(one * (k.ColourAlpha * (one * k.Opacity)) * 255.0f);
    // Without a selection every weight is 1, which leaves the product as it is.
    // An opacity of 0 or less (or NaN) paints alpha 0 at every pixel, as 0
    // does; held so, the alphas of painted pixels are never below 0 and need
    // no clamp there.
    const float opacity = k.Opacity > 0.0f ? k.Opacity : 0.0f;
    const auto value = [&](const CoverageLanes& cover) __attribute__((always_inline)) {
        const Lanes share = k.ColourAlpha * (cover.C * opacity);
        const Lanes v = (mask ? cover.M * share : share) * 255.0f;
        const Lanes rounded = ((v < 255.0f ? v : Splat(255.0f)) + 8388608.0f) - 8388608.0f;
        return cover.Inside ? rounded : Splat(0.0f);
    };
    const auto makePaint = [&](auto erase) {
        return [&](const CoveredGroup& group) __attribute__((always_inline)) {
            const Lanes alpha = group.Value;
            const Words a = ToWords(alpha);
            uint8_t* at = pixels + group.At * 4;
            Words old;
            std::memcpy(&old, at, sizeof old);
            Words painted;
            if constexpr (decltype(erase)::value) {
                painted = EraseLanes(old, old, ByteUnits(alpha));
            } else {
                painted = BlendLanes(k, old, a, alpha, Ints{} - 1);
            }
            const Words result = painted;
            std::memcpy(at, &result, sizeof result);
        };
    };
    // The flat core paints one alpha: over opaque pixels its whole-number
    // terms are the dab's.
    const Words coreA = ToWords(coreAlpha);
    const OpaqueTerms coreTerms =
        OpaqueTermsOf(SplatWord(StyleMath::PackValues(k.Colour[0], k.Colour[1], k.Colour[2], 0)), coreA);
    const auto makeCore = [&](auto erase, const auto& paint) {
        return [&](size_t index, Ints lanes) __attribute__((always_inline)) {
            if constexpr (decltype(erase)::value) {
                // The paint takes no alpha as no paint.
                paint(CoveredGroup{lanes ? coreAlpha : Splat(0.0f), lanes, index});
            } else {
                uint8_t* at = pixels + index * 4;
                Words old;
                std::memcpy(&old, at, sizeof old);
                const Words result = AllOpaque(old, lanes) ? OpaqueOverTerms(old, coreTerms)
                                                           : BlendLanes(k, old, coreA, coreAlpha, lanes);
                const Words kept = lanes ? result : old;
                std::memcpy(at, &kept, sizeof kept);
            }
        };
    };
    return CoverRows<Sectioned, true>(k, mask, r, value, makePaint, makeCore);
}

// Each built apart without a selection, so that its groups never ask for one.
template <bool Sectioned>
int32_t PaintRoundRows(const RoundRow& k, uint8_t* pixels, const uint8_t* mask, const DabRows& rows) {
    return mask ? PaintRoundRowsBody<Sectioned>(k, pixels, mask, rows)
                : PaintRoundRowsBody<Sectioned>(k, pixels, nullptr, rows);
}

template <bool Sectioned>
[[gnu::target("avx2")]] int32_t PaintRoundRowsWide(const RoundRow& k, uint8_t* pixels, const uint8_t* mask,
                                                   const DabRows& rows) {
    return mask ? PaintRoundRowsBody<Sectioned>(k, pixels, mask, rows)
                : PaintRoundRowsBody<Sectioned>(k, pixels, nullptr, rows);
}

using RoundRowsKernel = int32_t (*)(const RoundRow&, uint8_t*, const uint8_t*, const DabRows&);

RoundRowsKernel RoundRowsOfThisProcessor(bool sectioned) {
    if (ActiveSimdLevel() == SimdLevel::Avx2) return sectioned ? &PaintRoundRowsWide<true> : &PaintRoundRowsWide<false>;
    return sectioned ? &PaintRoundRows<true> : &PaintRoundRows<false>;
}

// The same through the stroke cap: each pixel's alpha comes from the
// stroke's coverage so far, capped, and is laid over the pixel from before
// the stroke (base and coverage point at column 0 of the row).
struct CappedRow {
    RoundRow Round;
    float Cap;
};

template <bool Sectioned>
[[gnu::always_inline]] inline int32_t PaintCappedRowsBody(const CappedRow& constants, uint8_t* pixels,
                                                          const uint8_t* base, uint8_t* coverage, const uint8_t* mask,
                                                          const DabRows& rows) {
    const CappedRow k = constants;
    const DabRows r = rows;
    const RoundRow& round = k.Round;
    const Lanes cap = Splat(k.Cap);
    const Lanes one = Splat(1.0f);
    // The dab's share at a fully covered pixel without a selection.
    const Lanes coreShare = round.ColourAlpha * (one * round.Opacity) * one;
    const auto value = [&](const CoverageLanes& cover) __attribute__((always_inline)) {
        return round.ColourAlpha * (cover.C * round.Opacity) * cover.M;
    };
    const auto makePaint = [&](auto erase) {
        return [&](const CoveredGroup& group) __attribute__((always_inline)) {
            const size_t at = group.At;
            const Words reached = LoadBytes(coverage + at);
            const Lanes q = ByteUnits(ToLanes(reached));
            const Lanes n = group.Value * (1.0f - q) + q;
            const Lanes v = cap < n ? cap : n;
            const Lanes alpha = RoundLanes(v * 255.0f);
            const Words a = ToWords(alpha);
            const Words covered = group.Inside ? a : reached;
            StoreBytes(coverage + at, covered);
            Words before, old;
            std::memcpy(&before, base + at * 4, sizeof before);
            std::memcpy(&old, pixels + at * 4, sizeof old);
            Words painted;
            if constexpr (decltype(erase)::value) {
                painted = EraseLanes(old, before, v);
            } else {
                painted = BlendLanes(round, before, a, alpha, group.Inside);
            }
            const Words result = group.Inside ? painted : old;
            std::memcpy(pixels + at * 4, &result, sizeof result);
        };
    };
    const auto makeCore = [&](auto, const auto& paint) {
        return [&](size_t index, Ints lanes) __attribute__((always_inline)) {
            paint(CoveredGroup{coreShare, lanes, index});
        };
    };
    return CoverRows<Sectioned, false>(round, mask, r, value, makePaint, makeCore);
}

// Each built apart without a selection, as the round rows are.
template <bool Sectioned>
int32_t PaintCappedRows(const CappedRow& k, uint8_t* pixels, const uint8_t* base, uint8_t* coverage,
                        const uint8_t* mask, const DabRows& rows) {
    return mask ? PaintCappedRowsBody<Sectioned>(k, pixels, base, coverage, mask, rows)
                : PaintCappedRowsBody<Sectioned>(k, pixels, base, coverage, nullptr, rows);
}

template <bool Sectioned>
[[gnu::target("avx2")]] int32_t PaintCappedRowsWide(const CappedRow& k, uint8_t* pixels, const uint8_t* base,
                                                    uint8_t* coverage, const uint8_t* mask, const DabRows& rows) {
    return mask ? PaintCappedRowsBody<Sectioned>(k, pixels, base, coverage, mask, rows)
                : PaintCappedRowsBody<Sectioned>(k, pixels, base, coverage, nullptr, rows);
}

using CappedRowsKernel = int32_t (*)(const CappedRow&, uint8_t*, const uint8_t*, uint8_t*, const uint8_t*,
                                     const DabRows&);

CappedRowsKernel CappedRowsOfThisProcessor(bool sectioned) {
    if (ActiveSimdLevel() == SimdLevel::Avx2)
        return sectioned ? &PaintCappedRowsWide<true> : &PaintCappedRowsWide<false>;
    return sectioned ? &PaintCappedRows<true> : &PaintCappedRows<false>;
}

// Eight pixels at a time of the stroke scratch laid over the base (see
// CompositeScratchRowOver), the lanes taking BlendOver's operations in its
// order; returns where the groups end, for the pixel loop to finish the row.
[[gnu::always_inline]] inline int32_t ScratchOverBody(const uint8_t* base, const uint8_t* scratch, uint8_t* out,
                                                      int32_t count, float opacity) {
    const Words bytes = SplatWord(0xFF);
    int32_t j = 0;
    for (; j + RowLanes <= count; j += RowLanes) {
        const size_t at = static_cast<size_t>(j) * 4;
        Words stroke;
        std::memcpy(&stroke, scratch + at, sizeof stroke);
        const Words coverage = stroke >> 24;
        if (!AnyLane(reinterpret_cast<Ints>(coverage != 0u))) continue;
        const Lanes a = ToLanes(coverage) / 255.0f * opacity;
        const Ints painted = a > Splat(0.0f);
        const Words sa = ToWords(RoundLanes(a * 255.0f));
        Words from, old;
        std::memcpy(&from, base + at, sizeof from);
        std::memcpy(&old, out + at, sizeof old);
        const Words da = from >> 24;
        Words over;
        if (EveryLane(reinterpret_cast<Ints>(da == 255u))) {
            over = OpaqueOver(from, stroke, sa);
        } else {
            const Lanes o = ToLanes(sa) / 255.0f;
            const Lanes r = ToLanes(da) / 255.0f;
            const Lanes rest = 1.0f - o;
            const Lanes total = r * rest + o;
            const auto channel = [&](uint32_t shift) {
                const Lanes d = ToLanes((from >> shift) & bytes);
                const Lanes c = ToLanes((stroke >> shift) & bytes);
                return ToWords(RoundLanes((d * r * rest + c * o) / total)) << shift;
            };
            const Words blended = channel(0) | channel(8) | channel(16) | (ToWords(RoundLanes(255.0f * total)) << 24);
            const Words source = (stroke & SplatWord(0x00FFFFFF)) | (sa << 24);
            over = ((da == 0u) | (sa == 255u)) ? source : blended;
        }
        const Words result = painted ? (sa == 0u ? from : over) : old;
        std::memcpy(out + at, &result, sizeof result);
    }
    return j;
}

using ScratchRowKernel = int32_t (*)(const uint8_t*, const uint8_t*, uint8_t*, int32_t, float);

int32_t ScratchOverRow(const uint8_t* base, const uint8_t* scratch, uint8_t* out, int32_t count, float opacity) {
    return ScratchOverBody(base, scratch, out, count, opacity);
}

[[gnu::target("avx2")]] int32_t ScratchOverRowWide(const uint8_t* base, const uint8_t* scratch, uint8_t* out,
                                                   int32_t count, float opacity) {
    return ScratchOverBody(base, scratch, out, count, opacity);
}

ScratchRowKernel ScratchRowOfThisProcessor() {
    return ActiveSimdLevel() == SimdLevel::Avx2 ? &ScratchOverRowWide : &ScratchOverRow;
}

// The footprint of the rotated elliptical kernels.
class RotatedFootprint {
public:
    RotatedFootprint(float size, float hardness, float angle, float roundness, DabFlags flags)
        : cos_(std::cos(angle)), sin_(std::sin(angle)), r_(std::max(0.5f, size * 0.5f)), falloff_(r_, hardness) {
        roundness = std::clamp(roundness, 0.01f, 1.0f);
        minor_ = std::max(0.001f, roundness * r_);
        outer_ = ((r_ + 0.5f) / r_) * ((r_ + 0.5f) / r_);
        hardSquare_ = flags.Aliased && flags.Square;
    }

    float Radius() const { return r_; }

    [[gnu::always_inline]] float operator()(int32_t, int32_t, float dx, float dy) const {
        if (hardSquare_) return std::fabs(dx) >= r_ || std::fabs(dy) >= r_ ? 0.0f : 1.0f;
        const float u = (dx * cos_ + dy * sin_) / r_;
        const float v = (-dx * sin_ + dy * cos_) / minor_;
        const float d = u * u + v * v;
        if (d > outer_) return 0.0f;
        return falloff_(std::sqrt(d * (r_ * r_)));
    }

private:
    float cos_;
    float sin_;
    float r_;
    Falloff falloff_;
    float minor_ = 0.5f;
    float outer_ = 1.0f;
    bool hardSquare_ = false;
};

// The rows of a plain round dab (no stamp or aliasing; sections, which the
// constants hold, modulate it): by rowsKernel(rows, mask or null), eight
// pixels at a time, which returns where it stopped in each row, and the rest
// of each row by the pixel kernel paint. The rows past the end of a mask
// that ends within a row are left to the pixel kernel.
template <typename RowsKernel, typename Paint>
void PaintPlainRows(const DabTarget& target, float x, float y, const RoundFootprint& footprint,
                    const RoundRow& constants, const RowsKernel& rowsKernel, const Paint& paint) {
    const PixelRect rect = CandidateRect(target, x, y, footprint.Radius());
    const auto width = static_cast<size_t>(target.Width);
    const bool masked = target.Mask.has_value();
    // The rows whose mask holds every column the dab reaches.
    int64_t maskRows = rect.Y1;
    if (masked) {
        const size_t size = target.Mask->size();
        maskRows = size < static_cast<size_t>(rect.X1) ? 0 : static_cast<int64_t>((size - rect.X1) / width) + 1;
    }
    ForEachRows(rect, [&](int32_t first, int32_t end) {
        const auto whole = static_cast<int32_t>(std::clamp<int64_t>(maskRows, first, end));
        // Rows narrower than a group are the pixel kernel's alone.
        const bool grouped = first < whole && rect.Width() >= RowLanes;
        const int32_t done = grouped ? rowsKernel(DabRows{width, first, whole, rect.X0, rect.X1, y},
                                                  masked ? target.Mask->data() : nullptr)
                                     : rect.X0;
        // Where the groups took whole rows, only the rows past the mask are left.
        for (int32_t i = done < rect.X1 ? first : whole; i < end; ++i)
            RasteriseRow(target, x, y, constants.Sections, constants.Depth, footprint, paint, i,
                         i < whole ? done : rect.X0, rect.X1);
    });
}

// The margins of the rows' spans for a dab of radius r centred on column x.
// A pixel passes the outer test when dx^2 + dy^2, rounded, is at most the
// outer bound: in the rows where dy^2 nearly reaches it, the rounding of that
// sum at the bound's magnitude (up to 2^-23 of it) lets dx^2 exceed the
// root's square by as much, so dx by up to 2^-11.5 (r + 0.5), under
// 4e-4 (r + 0.5). The core needs no such allowance: a sum at most its bound
// before rounding stays so after it. Both also cover the roundings of x less
// the reach and of the root, a few units in the last place of |x| + r, and
// keep an eighth of a pixel to spare.
float OuterMargin(float x, float r) { return 0.125f + 4e-4f * (r + 0.5f) + 1e-6f * (std::fabs(x) + r + 1.0f); }
float CoreMargin(float x, float r) { return 0.125f + 1e-6f * (std::fabs(x) + r + 1.0f); }

// Takes the dab's texture depth from the sections: once per dab, after the
// footprint.
[[gnu::always_inline]] inline RoundRow RowConstants(float x, const RoundFootprint& footprint, float colourAlpha,
                                                    float opacity, const Rgba& colour, bool erase,
                                                    const ITipSections* sections) {
    const Falloff& edge = footprint.Edge();
    const float depth = sections ? sections->NextTextureDepth() : 0.0f;
    return {x,
            footprint.Outer2(),
            edge.Start(),
            CoreBound(edge.Start()),
            edge.Width(),
            colourAlpha,
            opacity,
            colour,
            erase,
            sections,
            depth,
            {static_cast<float>(colour[0]), static_cast<float>(colour[1]), static_cast<float>(colour[2])},
            OuterMargin(x, footprint.Radius()),
            CoreMargin(x, footprint.Radius())};
}

bool HasCoverage(const DabTarget& target, std::span<const uint8_t> coverage) {
    return coverage.size() >= static_cast<size_t>(target.Width) * static_cast<size_t>(target.Height);
}

bool IsFullBuffer(const DabTarget& target, std::span<const uint8_t> rgba) {
    return rgba.size() / 4 >= static_cast<size_t>(target.Width) * static_cast<size_t>(target.Height);
}

}  // namespace

bool DabTarget::IsPaintable() const {
    return Width > 0 && Height > 0 && Pixels.size() / 4 >= static_cast<size_t>(Width) * static_cast<size_t>(Height);
}

uint32_t AlphaBlendValues(uint8_t dr, uint8_t dg, uint8_t db, uint8_t da, uint8_t sr, uint8_t sg, uint8_t sb,
                          uint8_t sa) {
    return BlendOver(dr, dg, db, da, sr, sg, sb, sa);
}

void CompositeScratchRowOver(const uint8_t* base, const uint8_t* scratch, uint8_t* out, int32_t count, float opacity) {
    for (int32_t j = ScratchRowOfThisProcessor()(base, scratch, out, count, opacity); j < count; ++j) {
        const size_t at = static_cast<size_t>(j) * 4;
        const float a = static_cast<float>(scratch[at + 3]) / 255.0f * opacity;
        if (a <= 0.0f) continue;
        const uint8_t* from = base + at;
        StyleMath::StorePacked(out + at, BlendOver(from[0], from[1], from[2], from[3], scratch[at], scratch[at + 1],
                                                   scratch[at + 2], RoundToByte(a * 255.0f)));
    }
}

float TipFalloff(float distance, float radius, float hardness) { return Falloff(radius, hardness)(distance); }

void DrawDab(const DabTarget& target, const Rgba& colour, bool erase, float x, float y, float size, float hardness,
             float opacity) {
    DrawDabWithStamp(target, colour, erase, x, y, size, hardness, opacity, 1.0f, {}, nullptr, {});
}

void DrawDabWithStamp(const DabTarget& target, const Rgba& colour, bool erase, float x, float y, float size,
                      float hardness, float opacity, float roundness, std::span<const uint8_t> stamp,
                      const ITipSections* sections, DabFlags flags) {
    if (!target.IsPaintable() || !FiniteDab(x, y, size)) return;
    const RoundFootprint footprint(size, hardness, roundness, stamp, flags);
    const float colourAlpha = ByteUnitTable[colour[3]];
    const auto paint = [&](size_t index, float c, float m) {
        const uint8_t alpha = RoundToByte(m * (colourAlpha * (c * opacity)) * 255.0f);
        PaintPixel(target.Pixels.data() + index * 4, colour, erase, alpha);
    };
    if (!footprint.Plain()) {
        Rasterise(target, x, y, footprint.Radius(), sections, footprint, paint);
        return;
    }
    const RoundRow constants = RowConstants(x, footprint, colourAlpha, opacity, colour, erase, sections);
    const RoundRowsKernel kernel = RoundRowsOfThisProcessor(sections != nullptr);
    PaintPlainRows(
        target, x, y, footprint, constants,
        [&](const DabRows& rows, const uint8_t* mask) { return kernel(constants, target.Pixels.data(), mask, rows); },
        paint);
}

void DrawDabRotated(const DabTarget& target, const Rgba& colour, bool erase, float x, float y, float size,
                    float hardness, float angle, float roundness, float opacity, const ITipSections* sections,
                    DabFlags flags) {
    if (!target.IsPaintable() || !FiniteDab(x, y, size)) return;
    const RotatedFootprint footprint(size, hardness, angle, roundness, flags);
    Rasterise(target, x, y, footprint.Radius(), sections, footprint, [&](size_t index, float c, float m) {
        const uint8_t alpha = RoundToByte(c * opacity * colour[3] / 255.0f * m * 255.0f);
        PaintPixel(target.Pixels.data() + index * 4, colour, erase, alpha);
    });
}

void DrawDabCappedWithStamp(const DabTarget& target, const Rgba& colour, bool erase, float x, float y, float size,
                            float hardness, float opacity, const StrokeCap& cap, float roundness,
                            std::span<const uint8_t> stamp, const ITipSections* sections, DabFlags flags) {
    if (!target.IsPaintable() || !HasCoverage(target, cap.Coverage) || !cap.Base || !IsFullBuffer(target, *cap.Base)) {
        DrawDabWithStamp(target, colour, erase, x, y, size, hardness, opacity, roundness, stamp, sections, flags);
        return;
    }
    if (!FiniteDab(x, y, size)) return;
    const RoundFootprint footprint(size, hardness, roundness, stamp, flags);
    const float colourAlpha = ByteUnitTable[colour[3]];
    const uint8_t* base = cap.Base->data();
    const auto paint = [&](size_t index, float c, float m) {
        const float q = ByteUnitTable[cap.Coverage[index]];
        const float n = colourAlpha * (c * opacity) * m * (1.0f - q) + q;
        const float v = std::min(n, cap.Cap);
        const uint8_t alpha = RoundToByte(v * 255.0f);
        cap.Coverage[index] = alpha;
        uint8_t* pixel = target.Pixels.data() + index * 4;
        const uint8_t* from = base + index * 4;
        if (erase) {
            pixel[3] = RoundToByte(ByteUnitTable[from[3]] * (1.0f - v) * 255.0f);
        } else {
            StoreBlend(pixel, from, colour, alpha);
        }
    };
    if (!footprint.Plain()) {
        Rasterise(target, x, y, footprint.Radius(), sections, footprint, paint);
        return;
    }
    const CappedRow constants{RowConstants(x, footprint, colourAlpha, opacity, colour, erase, sections), cap.Cap};
    const CappedRowsKernel kernel = CappedRowsOfThisProcessor(sections != nullptr);
    PaintPlainRows(
        target, x, y, footprint, constants.Round,
        [&](const DabRows& rows, const uint8_t* mask) {
            return kernel(constants, target.Pixels.data(), base, cap.Coverage.data(), mask, rows);
        },
        paint);
}

void DrawDabCapped(const DabTarget& target, const Rgba& colour, bool erase, float x, float y, float size,
                   float hardness, float opacity, const StrokeCap& cap, const ITipSections* sections, DabFlags flags) {
    flags.Noise = false;
    flags.WetEdges = false;
    DrawDabCappedWithStamp(target, colour, erase, x, y, size, hardness, opacity, cap, 1.0f, {}, sections, flags);
}

void DrawDabRotatedCapped(const DabTarget& target, const Rgba& colour, bool erase, float x, float y, float size,
                          float hardness, float angle, float roundness, float opacity, const StrokeCap& cap,
                          const ITipSections* sections, DabFlags flags) {
    if (!target.IsPaintable() || !HasCoverage(target, cap.Coverage)) return;
    if (cap.Base && !IsFullBuffer(target, *cap.Base)) return;
    if (!FiniteDab(x, y, size)) return;
    const RotatedFootprint footprint(size, hardness, angle, roundness, flags);
    const float limit = std::clamp(cap.Cap, 0.0f, 1.0f);
    const float colourAlpha = ByteUnitTable[colour[3]];
    Rasterise(target, x, y, footprint.Radius(), sections, footprint, [&](size_t index, float c, float m) {
        const float q = ByteUnitTable[cap.Coverage[index]];
        const float n = colourAlpha * (c * opacity * m) * (1.0f - q) + q;
        const float v = std::min(n, limit);
        const uint8_t alpha = RoundToByte(v * 255.0f);
        cap.Coverage[index] = alpha;
        uint8_t* pixel = target.Pixels.data() + index * 4;
        // Copied first: without a base snapshot the pixel is its own base.
        uint8_t from[4];
        std::copy_n(cap.Base ? cap.Base->data() + index * 4 : pixel, 4, from);
        if (erase) {
            std::copy_n(from, 3, pixel);
            pixel[3] = RoundToByte(from[3] * (1.0f - v));
        } else {
            StoreBlend(pixel, from, colour, alpha);
        }
    });
}

void DrawLineSegment(const DabTarget& target, const Rgba& colour, bool erase, float x0, float y0, float x1, float y1,
                     float sizeStart, float sizeEnd, float opacity) {
    const float length = std::hypot(x1 - x0, y1 - y0);
    if (!(length >= 0.001f)) return;
    const float m = std::max(0.5f, std::min(sizeStart, sizeEnd));
    const int32_t n = SaturatingCast<int32_t>(std::clamp(length / (m * 0.35f), 1.0f, 64.0f));
    for (int32_t k = 0; k <= n; ++k) {
        const float t = static_cast<float>(k) / static_cast<float>(n);
        const float size = t * sizeEnd + (1.0f - t) * sizeStart;
        DrawDab(target, colour, erase, x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, std::max(0.4f, size), 0.9f,
                (std::min(1.0f, size / m) * 0.4f + 0.6f) * opacity);
    }
}

float ApplySampledTipFlags(int32_t column, int32_t row, bool aliased, bool noise, bool wetEdges, uint32_t seedX,
                           float sample, uint32_t seedY) {
    if (!(sample > 0.0f)) return 0.0f;
    float v = sample;
    if (aliased) {
        if (sample < 0.5f) return 0.0f;
        v = 1.0f;
    }
    if (noise && v < 1.0f) {
        const float g = BrushCore::GrainUnit(static_cast<uint32_t>(column) + seedX, static_cast<uint32_t>(row) + seedY);
        // Pushes each pixel 70 % of the way to 0 or 1.
        v = v + ((v > g ? 1.0f : 0.0f) - v) * 0.7f;
    }
    if (wetEdges) {
        const float l = std::clamp((1.0f - sample - 0.5f) * 2.0f, 0.0f, 1.0f);
        v = v * (l * l * (3.0f - 2.0f * l) * 0.5f + 0.5f);
    }
    return std::clamp(v, 0.0f, 1.0f);
}

void DrawGrainBrush(const DabTarget& target, const Rgba& colour, bool erase, float x, float y, float size,
                    float pressure, float opacity, float hardness, float grainScale, bool woven) {
    const float r = size * pressure * 0.5f;
    if (!target.IsPaintable() || !(r >= 0.5f) || !FiniteDab(x, y, r)) return;
    const float scale = std::clamp(grainScale, 0.2f, 2.0f);
    const float threshold = std::clamp(0.72f - scale * 0.24f, 0.12f, 0.68f);
    const float edgeWidth = 1.0f - std::clamp(hardness, 0.0f, 0.99f);
    const float strength = pressure * opacity;
    const float colourAlpha = ByteUnitTable[colour[3]];
    // The grain depends only on the dab centre.
    const uint32_t seedX = FloatBits(x) * 73856093u ^ FloatBits(y) * 19349663u;
    const uint32_t seedY = seedX * 668265263u;

    const PixelRect rect = ClipRect(target, std::floor(x - r), std::floor(y - r), std::ceil(x + r), std::ceil(y + r));
    for (int32_t i = rect.Y0; i < rect.Y1; ++i) {
        const size_t rowStart = static_cast<size_t>(i) * static_cast<size_t>(target.Width);
        const float dy = static_cast<float>(i) - y;
        for (int32_t j = rect.X0; j < rect.X1; ++j) {
            const float dx = static_cast<float>(j) - x;
            const float p = std::sqrt(dy * dy + dx * dx) / r;
            if (p > 1.0f) continue;
            const size_t index = rowStart + static_cast<size_t>(j);
            const float s = StyleMath::MaskFactor(target.Mask, index);
            if (s == 0.0f) continue;
            float g = woven ? WovenTexture(static_cast<float>(j), static_cast<float>(i))
                            : BrushCore::GrainUnit(seedX + static_cast<uint32_t>(j), seedY + static_cast<uint32_t>(i));
            g = g < threshold ? std::clamp(g / threshold, 0.0f, 1.0f) : g * 0.45f + 0.55f;
            const float e = p <= hardness ? 1.0f : std::clamp((1.0f - p) / edgeWidth, 0.0f, 1.0f);
            const float amount = g * (e * strength * s) * colourAlpha;
            uint8_t* pixel = target.Pixels.data() + index * 4;
            if (erase) {
                pixel[3] = RoundToByte(pixel[3] * (1.0f - amount));
            } else {
                StoreBlend(pixel, pixel, colour, RoundToByte(amount * 255.0f));
            }
        }
    }
}

float SmoothGrain(float x, float y) {
    const float fx0 = std::floor(x);
    const float fy0 = std::floor(y);
    const auto ix = static_cast<uint32_t>(SaturatingCast<int32_t>(fx0));
    const auto iy = static_cast<uint32_t>(SaturatingCast<int32_t>(fy0));
    const float a = BrushCore::GrainUnit(ix, iy);
    const float b = BrushCore::GrainUnit(ix + 1, iy);
    const float c = BrushCore::GrainUnit(ix, iy + 1);
    const float d = BrushCore::GrainUnit(ix + 1, iy + 1);
    const auto smooth = [](float f) { return f * f * (3.0f - 2.0f * f); };
    const float fx = smooth(x - fx0);
    const float fy = smooth(y - fy0);
    const float top = a + (b - a) * fx;
    const float bottom = c + (d - c) * fx;
    return top + (bottom - top) * fy;
}

float WovenTexture(float x, float y) {
    const float p = (x + y) * 0.70710677f;
    const float q = (x - y) * 0.70710677f;
    const float coarse = SmoothGrain(p / 6.0f, q / 6.0f);
    const float fine = SmoothGrain(q / 3.0f, p / 3.0f);
    return (fine * 0.38f + coarse * 0.62f) * 0.45f + 0.55f;
}

}  // namespace zamo::DabOps
