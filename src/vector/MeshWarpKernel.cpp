#include "vector/MeshWarpKernel.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <functional>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/Errors.h"
#include "core/Numerics.h"
#include "core/Parallel.h"

namespace zamo::vector::MeshWarpKernel {

namespace {

// A pixel on an edge shared by two triangles is written by both; the later
// triangle's value stays.
constexpr float kInsideTolerance = -0.0001f;
// About this many pixels make one band of rows worth a task.
constexpr int64_t kBandPixels = 16 * 1024;

// Four floats in one register; GCC and Clang keep the scalar order of
// operations lane by lane (no contraction under -ffp-contract=off).
typedef float Float4 __attribute__((vector_size(16)));

struct Region {
    uint8_t* Destination;
    const uint8_t* Source;
    int32_t Width;
    int32_t Height;
};

// One affine map: barycentric planes over the target triangle and the
// displacement of each vertex from its source position.
struct TriangleMap {
    float A[3], B[3], C[3];
    float Dx[3], Dy[3];
};

typedef uint8_t Byte4 __attribute__((vector_size(4)));
typedef int32_t Int4 __attribute__((vector_size(16)));

Float4 LoadPixel(const uint8_t* p) {
#if defined(__SSE2__)
    // Widening bytes lane by lane is slow in generic code before SSE4.1.
    int32_t word;
    std::memcpy(&word, p, 4);
    const __m128i zero = _mm_setzero_si128();
    const __m128i wide = _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(word), zero), zero);
    return reinterpret_cast<Float4>(_mm_cvtepi32_ps(wide));
#else
    Byte4 bytes;
    std::memcpy(&bytes, p, 4);
    return __builtin_convertvector(bytes, Float4);
#endif
}

// trunc(v + copysign(0.49999997, v)) clamped to 0..255, lane by lane: a
// value of 0 or less (or NaN) gives 0 whatever its rounding, and above 0 the
// truncating conversion is the truncation.
Byte4 ClampToBytes(Float4 v) {
    Float4 shifted = v + 0.49999997f;
    shifted = shifted < 255.0f ? shifted : 255.0f;
    const Int4 whole = __builtin_convertvector(shifted, Int4) & (v > 0.0f);
#if defined(__SSE2__)
    // 0..255 in every lane: the saturating packs keep the values.
    const __m128i words = _mm_packs_epi32(reinterpret_cast<__m128i>(whole), _mm_setzero_si128());
    const int32_t packed = _mm_cvtsi128_si32(_mm_packus_epi16(words, _mm_setzero_si128()));
    Byte4 bytes;
    std::memcpy(&bytes, &packed, 4);
    return bytes;
#else
    return __builtin_convertvector(whole, Byte4);
#endif
}

// A source coordinate clamped to 0..last, as std::clamp does it except that
// NaN gives 0 rather than an index nowhere in the region. -0 becomes +0,
// which changes neither the pixel nor the weight.
float ClampCoordinate(float v, float last) {
    v = v > 0.0f ? v : 0.0f;
    return v < last ? v : last;
}

// A pixel and its right-hand neighbour; p + 4 must be the neighbour.
[[gnu::always_inline]] inline void LoadPair(const uint8_t* p, Float4& left, Float4& right) {
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i words = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)), zero);
    left = reinterpret_cast<Float4>(_mm_cvtepi32_ps(_mm_unpacklo_epi16(words, zero)));
    right = reinterpret_cast<Float4>(_mm_cvtepi32_ps(_mm_unpackhi_epi16(words, zero)));
#else
    left = LoadPixel(p);
    right = LoadPixel(p + 4);
#endif
}

// The bilinear mix of the four neighbours, channels apart (straight, not
// premultiplied), each with the arithmetic of one channel alone. p00 and p01
// are the upper and lower left neighbours; without a column to their right
// (the region's right-hand edge) the column repeats.
[[gnu::always_inline]] inline void Bilinear(uint8_t* out, const uint8_t* p00, const uint8_t* p01, bool right, float fx,
                                            float fy) {
    Float4 s00, s10, s01, s11;
    if (right) {
        LoadPair(p00, s00, s10);
        LoadPair(p01, s01, s11);
    } else {
        s00 = s10 = LoadPixel(p00);
        s01 = s11 = LoadPixel(p01);
    }
    const Float4 top = s00 + (s10 - s00) * fx;
    const Float4 bottom = s01 + (s11 - s01) * fx;
    const Byte4 value = ClampToBytes(top + (bottom - top) * fy);
    std::memcpy(out, &value, 4);
}

// The source sampled at (sx, sy) into the pixel (x, y); beyond the region
// the source repeats its edge.
[[gnu::always_inline]] inline void WriteBilinear(const Region& region, float sx, float sy, int32_t x, int32_t y) {
    const int32_t w = region.Width, h = region.Height;
    sx = ClampCoordinate(sx, static_cast<float>(w - 1));
    sy = ClampCoordinate(sy, static_cast<float>(h - 1));
    // Both are 0 or more now, so truncation is the floor.
    const auto x0 = static_cast<int32_t>(sx), y0 = static_cast<int32_t>(sy);
    const float fx = sx - static_cast<float>(x0), fy = sy - static_cast<float>(y0);
    const int32_t y1 = std::min(y0 + 1, h - 1);
    const auto at = [w](int32_t px, int32_t py) { return (static_cast<size_t>(py) * w + px) * 4; };
    const uint8_t* s = region.Source;
    Bilinear(region.Destination + at(x, y), s + at(x0, y0), s + at(x0, y1), x0 < w - 1, fx, fy);
}

// The pixel (x, y) at its integer coordinates; by the row terms by[i] =
// B[i] * y.
[[gnu::always_inline]] inline bool Planes(const TriangleMap& m, const float* by, int32_t x, float (&l)[3]) {
    const auto fx = static_cast<float>(x);
    for (int i = 0; i < 3; ++i) l[i] = (m.A[i] * fx + m.C[i]) + by[i];
    return l[0] >= kInsideTolerance && l[1] >= kInsideTolerance && l[2] >= kInsideTolerance;
}

[[gnu::always_inline]] inline void WarpScalarPixel(const Region& region, const TriangleMap& m, const float* by,
                                                   int32_t x, int32_t y) {
    const auto fx = static_cast<float>(x), fy = static_cast<float>(y);
    float l[3];
    if (!Planes(m, by, x, l)) return;
    const float sx = fx - (l[0] * m.Dx[0] + l[1] * m.Dx[1] + l[2] * m.Dx[2]);
    const float sy = fy - (l[0] * m.Dy[0] + l[1] * m.Dy[1] + l[2] * m.Dy[2]);
    WriteBilinear(region, sx, sy, x, y);
}

Float4 Splat(float v) { return Float4{v, v, v, v}; }

// The pixels x .. x + 3 of row y: the same arithmetic as four scalar pixels,
// four lanes at a time, up to the source offsets; then each inside pixel in
// turn mixes its neighbours.
[[gnu::always_inline]] inline void WarpVectorPixelGroup(const Region& region, const TriangleMap& m, const float* by,
                                                        int32_t x, int32_t y) {
    const auto base = static_cast<float>(x);
    const Float4 fx = {base, base + 1, base + 2, base + 3};
    const Float4 fy = Splat(static_cast<float>(y));
    Float4 l[3];
    for (int i = 0; i < 3; ++i) l[i] = (m.A[i] * fx + m.C[i]) + by[i];
    const Int4 inside = (l[0] >= kInsideTolerance) & (l[1] >= kInsideTolerance) & (l[2] >= kInsideTolerance);
    const Float4 sx = fx - (l[0] * m.Dx[0] + l[1] * m.Dx[1] + l[2] * m.Dx[2]);
    const Float4 sy = fy - (l[0] * m.Dy[0] + l[1] * m.Dy[1] + l[2] * m.Dy[2]);

    const int32_t w = region.Width;
    const Float4 lastX = Splat(static_cast<float>(w - 1)), lastY = Splat(static_cast<float>(region.Height - 1));
    Float4 cx = sx > 0.0f ? sx : 0.0f, cy = sy > 0.0f ? sy : 0.0f;
    cx = cx < lastX ? cx : lastX;
    cy = cy < lastY ? cy : lastY;
    const Int4 x0 = __builtin_convertvector(cx, Int4), y0 = __builtin_convertvector(cy, Int4);
    const Float4 wx = cx - __builtin_convertvector(x0, Float4), wy = cy - __builtin_convertvector(y0, Float4);
    const Int4 lastColumn = Int4{} + (w - 1), lastRow = Int4{} + (region.Height - 1);
    const Int4 right = x0 < lastColumn;
    const Int4 y1 = y0 + 1 < lastRow ? y0 + 1 : lastRow;
    // The region holds under 2^31 bytes, so byte offsets fit 32 bits.
    const Int4 o00 = (y0 * w + x0) * 4, o01 = (y1 * w + x0) * 4;
    const uint8_t* s = region.Source;
    uint8_t* out = region.Destination + (static_cast<size_t>(y) * w + x) * 4;
    for (int k = 0; k < 4; ++k) {
        if (!inside[k]) continue;
        Bilinear(out + k * 4, s + o00[k], s + o01[k], right[k] != 0, wx[k], wy[k]);
    }
}

// The columns of the row that can pass the inside test, widened by two
// pixels past what double precision gives for each plane, so that the exact
// single-precision test still decides every pixel near an edge; the rest of
// the box fails it anyway. Where a pixel is visited never changes its bytes.
std::pair<int32_t, int32_t> RowSpan(const TriangleMap& m, const float* by, int32_t left, int32_t right) {
    double lo = left, hi = right;
    for (int i = 0; i < 3; ++i) {
        const double a = m.A[i], rest = double{m.C[i]} + by[i] - kInsideTolerance;
        // a x + rest >= 0
        if (a > 0)
            lo = std::max(lo, -rest / a - 2);
        else if (a < 0)
            hi = std::min(hi, -rest / a + 2);
    }
    if (!(lo <= hi)) return {left, left - 1};
    return {static_cast<int32_t>(std::floor(lo)), static_cast<int32_t>(std::ceil(hi))};
}

// A box end as a pixel index within 0..last; NaN gives 0.
int32_t BoxEdge(float v, int32_t last) { return std::clamp(SaturateToInt32(v), 0, last); }

// A triangle ready to draw: its map and the pixel box it can touch.
struct PlacedTriangle {
    TriangleMap Map;
    int32_t Left, Right, Top, Bottom;
    // No vertex moved: every pixel it writes is the source pixel itself.
    bool Still;
};

// The barycentric planes over the target triangle (px, py) and its pixel
// box; false for a triangle of near-zero area or one wholly outside the
// region, which is not drawn.
bool PlaceTriangle(const float (&px)[3], const float (&py)[3], const TriangleMap& shift, int32_t width, int32_t height,
                   PlacedTriangle& placed) {
    const float x0 = px[0], y0 = py[0], x1 = px[1], y1 = py[1], x2 = px[2], y2 = py[2];
    const float det = (y1 - y2) * (x0 - x2) + (x2 - x1) * (y0 - y2);
    if (!(std::abs(det) >= 1e-6f)) return false;

    TriangleMap& m = placed.Map;
    m = shift;
    m.A[0] = (y1 - y2) / det;
    m.B[0] = (x2 - x1) / det;
    m.C[0] = -x2 * m.A[0] - y2 * m.B[0];
    m.A[1] = (y2 - y0) / det;
    m.B[1] = (x0 - x2) / det;
    m.C[1] = -x0 * m.A[1] - y0 * m.B[1];
    m.A[2] = (y0 - y1) / det;
    m.B[2] = (x1 - x0) / det;
    m.C[2] = -x1 * m.A[2] - y1 * m.B[2];

    placed.Left = BoxEdge(std::floor(std::min({x0, x1, x2})), width - 1);
    placed.Right = BoxEdge(std::ceil(std::max({x0, x1, x2})), width - 1);
    placed.Top = BoxEdge(std::floor(std::min({y0, y1, y2})), height - 1);
    placed.Bottom = BoxEdge(std::ceil(std::max({y0, y1, y2})), height - 1);
    placed.Still = true;
    for (int k = 0; k < 3; ++k) placed.Still = placed.Still && m.Dx[k] == 0 && m.Dy[k] == 0;
    return placed.Left <= placed.Right && placed.Top <= placed.Bottom;
}

// The row of a triangle that did not move, within the columns left..right:
// where the map is the identity the preimage of a pixel is the pixel itself,
// at zero weight for its neighbours, so every inside pixel gets its source
// bytes back (an earlier triangle may have written it).
void RestoreRow(const Region& region, const PlacedTriangle& t, int32_t y, int32_t left, int32_t right) {
    const TriangleMap& m = t.Map;
    const auto fy = static_cast<float>(y);
    const float by[3] = {m.B[0] * fy, m.B[1] * fy, m.B[2] * fy};
    auto [first, last] = RowSpan(m, by, std::max(left, t.Left), std::min(right, t.Right));
    first = std::max(first, left);
    last = std::min(last, right);
    const size_t row = static_cast<size_t>(y) * region.Width;
    float l[3];
    for (int32_t x = first; x <= last; ++x) {
        if (!Planes(m, by, x, l)) continue;
        int32_t end = x + 1;
        while (end <= last && Planes(m, by, end, l)) ++end;
        const size_t at = (row + static_cast<size_t>(x)) * 4;
        std::memcpy(region.Destination + at, region.Source + at, static_cast<size_t>(end - x) * 4);
        x = end;
    }
}

// Columns first..last of one row, ends included; empty when first > last.
struct Span {
    int32_t First = INT32_MAX, Last = INT32_MIN;
    void Add(Span other) {
        if (other.First > other.Last) return;
        First = std::min(First, other.First);
        Last = std::max(Last, other.Last);
    }
};

// Returns the columns the row may have written.
Span WarpRow(const Region& region, const PlacedTriangle& t, int32_t y, bool vectorised) {
    const TriangleMap& m = t.Map;
    const auto fy = static_cast<float>(y);
    const float by[3] = {m.B[0] * fy, m.B[1] * fy, m.B[2] * fy};
    const auto [first, last] = RowSpan(m, by, t.Left, t.Right);
    int32_t x = first;
    if (vectorised)
        for (; x + 3 <= last; x += 4) WarpVectorPixelGroup(region, m, by, x, y);
    for (; x <= last; ++x) WarpScalarPixel(region, m, by, x, y);
    return {first, last};
}

bool Overlaps(std::span<const uint8_t> a, std::span<const uint8_t> b) {
    const std::less<const uint8_t*> before;
    return before(a.data(), b.data() + b.size()) && before(b.data(), a.data() + a.size());
}

}  // namespace

uint8_t ClampToByte(float v) { return ClampToBytes(Float4{v, v, v, v})[0]; }

int32_t WarpCore(std::span<uint8_t> destination, std::span<const uint8_t> source, int32_t width, int32_t height,
                 std::span<const float> sourceXs, std::span<const float> sourceYs, std::span<const float> targetXs,
                 std::span<const float> targetYs, std::span<const int32_t> triangles, bool vectorised,
                 const std::function<void(int32_t, int32_t)>& rowsDone) {
    if (width <= 0 || height <= 0) throw ArgumentOutOfRangeError("width", "Region dimensions must be positive.");
    const size_t n = sourceXs.size();
    if (sourceYs.size() != n || targetXs.size() != n || targetYs.size() != n)
        throw ArgumentError("Every vertex array must have the same length.");
    const int64_t bytes = int64_t{width} * height * 4;
    if (bytes > INT32_MAX || destination.size() < static_cast<size_t>(bytes) ||
        source.size() < static_cast<size_t>(bytes))
        throw ArgumentError("Buffer is smaller than the region.");
    const auto used = static_cast<size_t>(bytes);
    if (Overlaps(destination.first(used), source.first(used)))
        throw ArgumentError("Source and destination buffers must not overlap.");
    if (triangles.size() % 3 != 0) throw ArgumentError("Triangle index count must be a multiple of three.");

    // Each triangle's map and box, in order, up to the first bad index.
    std::vector<PlacedTriangle> placed;
    placed.reserve(triangles.size() / 3);
    bool badIndex = false;
    for (size_t t = 0; t < triangles.size() && !badIndex; t += 3) {
        float px[3], py[3];
        TriangleMap shift{};
        for (int k = 0; k < 3; ++k) {
            const auto v = static_cast<uint32_t>(triangles[t + static_cast<size_t>(k)]);
            if (v >= n) {
                badIndex = true;
                break;
            }
            px[k] = targetXs[v];
            py[k] = targetYs[v];
            shift.Dx[k] = px[k] - sourceXs[v];
            shift.Dy[k] = py[k] - sourceYs[v];
        }
        PlacedTriangle triangle;
        if (!badIndex && PlaceTriangle(px, py, shift, width, height, triangle)) placed.push_back(triangle);
    }

    // Bands of rows run at once: each copies its rows of the source, then
    // draws every triangle's part of them in order, so that a later triangle
    // still wins on a shared edge. A pixel's bytes do not depend on the band
    // it falls in. A triangle that did not move writes source bytes, which
    // every pixel outside what the moved triangles before it drew still
    // holds: it only puts those back.
    const Region region{destination.data(), source.data(), width, height};
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    const auto bands = [&](int64_t from, int64_t to) {
        const auto top = static_cast<int32_t>(from), bottom = static_cast<int32_t>(to) - 1;
        std::memcpy(destination.data() + static_cast<size_t>(top) * rowBytes,
                    source.data() + static_cast<size_t>(top) * rowBytes, static_cast<size_t>(to - from) * rowBytes);
        // Per row of the band, the columns moved triangles may have written.
        std::vector<Span> written;
        for (const PlacedTriangle& t : placed) {
            const int32_t first = std::max(top, t.Top), last = std::min(bottom, t.Bottom);
            if (first > last) continue;
            if (!t.Still) {
                if (written.empty()) written.resize(static_cast<size_t>(to - from));
                for (int32_t y = first; y <= last; ++y)
                    written[static_cast<size_t>(y - top)].Add(WarpRow(region, t, y, vectorised));
            } else if (!written.empty()) {
                for (int32_t y = first; y <= last; ++y) {
                    const Span done = written[static_cast<size_t>(y - top)];
                    if (done.First <= done.Last) RestoreRow(region, t, y, done.First, done.Last);
                }
            }
        }
        if (rowsDone) rowsDone(top, bottom + 1);
    };
    ParallelFor(0, height, bands, std::max<int64_t>(1, kBandPixels / width));
    if (badIndex) throw ArgumentError("Triangle index out of range.", "triangles");
    return static_cast<int32_t>(placed.size());
}

}  // namespace zamo::vector::MeshWarpKernel
