/*
 * Works out the per-pixel colours for image and pattern paint and weighs rows of colours by
 * coverage. Smooth image rows and coverage weighing run eight pixels at a time, through one
 * inlined body that is also built for AVX2 and chosen at run time by ActiveSimdLevel. What does
 * not fill eight lanes is sampled singly for images, and is left to the caller for coverage.
 * Patterns are rasterized once into a scratch tile, which is then looked up for each covered pixel
 * through the inverse of the tile's two edge vectors. Markers are simply handed on to
 * RasterizeNode.
 */
#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/Numerics.h"
#include "core/Simd.h"
#include "core/SimdLanes.h"
#include "svg/SvgPatternPaint.h"
#include "svg/SvgSceneRasterizer.h"
#include "svg/SvgSceneRasterizerDetail.h"
#include "svg/SvgSceneRenderer.h"
#include "vector/ScanlineFill.h"

namespace zamo::svg::SvgSceneRasterizer {

using Detail::ScratchLayer;

namespace {

// WeighPaintLanes' body, built for both instruction sets.
ZAMO_SIMD_INLINE uint32_t WeighPaintLanesImpl(const uint8_t* coverage, const Rgba* colours, uint8_t* paint,
                                              uint32_t from, uint32_t to, float alpha, uint32_t& first,
                                              uint32_t& last) {
    using namespace SimdLanes;
    constexpr uint32_t Lanes = 8;
    const U8 colourBytes = U8{} + 0x00FFFFFFu;
    uint32_t col = from;
    for (; col + Lanes <= to; col += Lanes) {
        // Pixels are read as little-endian words, so the top byte is alpha; only the alpha of the
        // coverage row counts.
        const U8 covered = LoadVector<U8>(coverage + static_cast<size_t>(col) * 4) >> 24;
        // The colours start at column from, not at column 0, unlike coverage and paint, which are
        // indexed by the full column.
        const U8 colour = LoadVector<U8>(colours + (col - from));
        // Bytes, converted as signed words: one instruction a vector.
        const F8 weighed = __builtin_convertvector(reinterpret_cast<I8>(colour >> 24), F8) * alpha *
                           (__builtin_convertvector(reinterpret_cast<I8>(covered), F8) / 255.0f);
        // The new alpha is colour alpha times alpha times coverage: 200 at 0.5 under coverage 128
        // gives 200 * 0.5 * 128 / 255 = 50.2, kept as 50.
        const U8 kept = reinterpret_cast<U8>(__builtin_convertvector(RoundClamped(weighed), I8));
        uint8_t* out = paint + static_cast<size_t>(col) * 4;
        const U8 shown = (covered != 0) & (kept != 0);
        // Lanes that show nothing keep the colour bytes already in paint and only have their alpha
        // cleared, so no stale alpha survives in the columns handled here.
        StoreVector(out, shown ? (colour & colourBytes) | (kept << 24) : LoadVector<U8>(out) & colourBytes);
        uint32_t lanes = 0;
        for (uint32_t l = 0; l < Lanes; ++l) lanes |= (shown[l] & 1u) << l;
        // Besides saving work, this keeps zero from the bit scans below, whose result is undefined
        // for it.
        if (lanes == 0) continue;
        // Bit l stands for column col + l. With lanes 2 to 5 shown, the low scan gives 2 and the
        // high one 31 - 26 = 5, so the span grows to col + 2 and col + 5. Columns only rise, so
        // last can be overwritten while first needs the minimum.
        first = std::min(first, col + static_cast<uint32_t>(__builtin_ctz(lanes)));
        last = col + 31u - static_cast<uint32_t>(__builtin_clz(lanes));
    }
    return col;
}

// Each lane within 0..high.
ZAMO_SIMD_INLINE SimdLanes::I8 ClampLanes(SimdLanes::I8 v, SimdLanes::I8 high) {
    v = v < 0 ? SimdLanes::I8{} : v;
    return v > high ? high : v;
}

// SampleImage at the centre of pixel (x, y), mapped by the paint's matrix.
Rgba SampleAtCentre(const SvgImagePaint& paint, int32_t x, int32_t y) {
    const SvgMatrix& m = paint.LayerToImage;
    const float cx = static_cast<float>(x) + 0.5f, cy = static_cast<float>(y) + 0.5f;
    return SvgSceneRasterizer::Detail::SampleImage(paint, m.A * cx + m.C * cy + m.E, m.B * cx + m.D * cy + m.F);
}

// SampleImageRow's body for a smooth paint, built for both instruction
// sets: each lane makes SampleImage's operations for its pixel in its order.
// Eight pixels whose points lie where a float's whole part is not exact in
// an int (or are not numbers) are sampled one by one.
ZAMO_SIMD_INLINE void SampleImageRowImpl(const SvgImagePaint& paint, int32_t x, int32_t y, size_t count, Rgba* out) {
    using namespace SimdLanes;
    constexpr size_t Lanes = 8;
    const SvgRasterImage& image = *paint.Image;
    const SvgMatrix& m = paint.LayerToImage;
    const I8 steps = {0, 1, 2, 3, 4, 5, 6, 7};
    const float cy = static_cast<float>(y) + 0.5f;
    // These are the last valid indices, so the image must have at least one column and one row for
    // the clamp to land on.
    const I8 right = I8{} + (image.Width - 1), bottom = I8{} + (image.Height - 1);
    const uint8_t* pixels = image.Rgba.data();
    const auto width = static_cast<size_t>(image.Width);
    size_t k = 0;
    for (; k + Lanes <= count; k += Lanes) {
        const F8 cx = __builtin_convertvector((I8{} + (x + static_cast<int32_t>(k))) + steps, F8) + 0.5f;
        // Taking off half a pixel moves to a grid where texel centres are whole numbers: 2.75
        // becomes 2.25, which blends texels 2 and 3 at 0.75 and 0.25.
        const F8 fx = (m.A * cx + m.C * cy + m.E) - 0.5f, fy = (m.B * cx + m.D * cy + m.F) - 0.5f;
        constexpr float Exact = 8388608.0f;
        // Comparisons with NaN are false, so such lanes fail here too, before any conversion to
        // int. One failing lane sends all eight the slow way.
        if (!All((fx > -Exact) & (fx < Exact) & (fy > -Exact) & (fy < Exact))) {
            for (size_t l = 0; l < Lanes; ++l) out[k + l] = SampleAtCentre(paint, x + static_cast<int32_t>(k + l), y);
            continue;
        }
        // floor, through the whole part toward zero.
        const F8 tx0 = __builtin_convertvector(__builtin_convertvector(fx, I8), F8);
        const F8 ty0 = __builtin_convertvector(__builtin_convertvector(fy, I8), F8);
        // Conversion cuts toward zero, which is too high for negative fractions: -0.25 gives 0, is
        // lowered to -1, and leaves a fraction of 0.75.
        const F8 x0f = tx0 > fx ? tx0 - 1.0f : tx0, y0f = ty0 > fy ? ty0 - 1.0f : ty0;
        const F8 tx = fx - x0f, ty = fy - y0f;
        const I8 x0 = __builtin_convertvector(x0f, I8), y0 = __builtin_convertvector(y0f, I8);
        // Neighbours outside the image are clamped to its border, so at x0 = -1 both columns are 0
        // and the edge texel takes both weights.
        const I8 xs[2] = {ClampLanes(x0, right), ClampLanes(x0 + 1, right)},
                 ys[2] = {ClampLanes(y0, bottom), ClampLanes(y0 + 1, bottom)};
        // The order has to match the corner loop: bit 0 of corner picks the right column, bit 1
        // the lower row. The four weights add up to 1.
        const F8 weights[4] = {(1 - tx) * (1 - ty), tx * (1 - ty), (1 - tx) * ty, tx * ty};
        F8 red{}, green{}, blue{}, alpha{};
        for (int corner = 0; corner < 4; ++corner) {
            const I8 cxs = xs[corner & 1], cys = ys[corner >> 1];
            U8 words;
            for (size_t l = 0; l < Lanes; ++l) {
                uint32_t word;
                // Copying the bytes avoids any alignment demand on the pixel buffer, and widening
                // before the multiplication keeps the offset from overflowing an int.
                std::memcpy(&word, pixels + (static_cast<size_t>(cys[l]) * width + static_cast<size_t>(cxs[l])) * 4, 4);
                words[l] = word;
            }
            // Colours are summed weighted by alpha, so clear texels do not tint the edge. Opaque
            // red and a clear texel at half each give alpha 127.5 and red 255 * 127.5 / 127.5 =
            // 255, not a darkened red.
            const F8 a = __builtin_convertvector(reinterpret_cast<I8>(words >> 24), F8) * weights[corner];
            red += __builtin_convertvector(reinterpret_cast<I8>(words & 0xFFu), F8) * a;
            green += __builtin_convertvector(reinterpret_cast<I8>((words >> 8) & 0xFFu), F8) * a;
            blue += __builtin_convertvector(reinterpret_cast<I8>((words >> 16) & 0xFFu), F8) * a;
            alpha += a;
        }
        const I8 shown = alpha > 0.0f;
        // A divisor of 1 in fully clear lanes keeps 0 / 0 out of the rounding; the mask below then
        // makes the whole pixel zero.
        const F8 safe = shown ? alpha : F8{} + 1.0f;
        const I8 r = __builtin_convertvector(RoundClamped(red / safe), I8),
                 g = __builtin_convertvector(RoundClamped(green / safe), I8),
                 b = __builtin_convertvector(RoundClamped(blue / safe), I8),
                 al = __builtin_convertvector(RoundClamped(alpha), I8);
        const I8 packed = (r | (g << 8) | (b << 16) | (al << 24)) & shown;
        std::memcpy(out + k, &packed, sizeof packed);
    }
    // The last pixels, at most seven, go through the scalar path, as does a row shorter than
    // eight.
    for (; k < count; ++k) out[k] = SampleAtCentre(paint, x + static_cast<int32_t>(k), y);
}

#if ZAMO_HAS_AVX2_BUILD
// The shared body is inlined here under the AVX2 target, so this may run only once ActiveSimdLevel
// has reported that level.
ZAMO_TARGET_AVX2 void SampleImageRowAvx2(const SvgImagePaint& paint, int32_t x, int32_t y, size_t count, Rgba* out) {
    SampleImageRowImpl(paint, x, y, count, out);
}

ZAMO_TARGET_AVX2 uint32_t WeighPaintLanesAvx2(const uint8_t* coverage, const Rgba* colours, uint8_t* paint,
                                              uint32_t from, uint32_t to, float alpha, uint32_t& first,
                                              uint32_t& last) {
    return WeighPaintLanesImpl(coverage, colours, paint, from, to, alpha, first, last);
}
#endif

}  // namespace

namespace Detail {

// Fills out with count colours for the pixels from (x, y) rightwards. The lane code knows only the
// four-texel blend, so paints that are not smooth are sampled singly by SampleAtCentre.
void SampleImageRow(const SvgImagePaint& paint, int32_t x, int32_t y, size_t count, Rgba* out) {
    if (!paint.Smooth) {
        for (size_t k = 0; k < count; ++k) out[k] = SampleAtCentre(paint, x + static_cast<int32_t>(k), y);
        return;
    }
#if ZAMO_HAS_AVX2_BUILD
    if (ActiveSimdLevel() == SimdLevel::Avx2) return SampleImageRowAvx2(paint, x, y, count, out);
#endif
    SampleImageRowImpl(paint, x, y, count, out);
}

// Handles whole groups of eight columns and returns the first column it did not touch, which the
// caller must carry on from: from 3 to 25 covers 3 to 18 and returns 19, leaving six. first and
// last are changed only when some pixel shows.
uint32_t WeighPaintLanes(const uint8_t* coverage, const Rgba* colours, uint8_t* paint, uint32_t from, uint32_t to,
                         float alpha, uint32_t& first, uint32_t& last) {
#if ZAMO_HAS_AVX2_BUILD
    if (ActiveSimdLevel() == SimdLevel::Avx2)
        return WeighPaintLanesAvx2(coverage, colours, paint, from, to, alpha, first, last);
#endif
    return WeighPaintLanesImpl(coverage, colours, paint, from, to, alpha, first, last);
}

// Markers must be set, as it is dereferenced unchecked. The result is the sum of what
// RasterizeNode returns for the nodes.
int32_t PaintMarkers(const Canvas& layer, const SvgSceneStrokeCommand& stroke) {
    int32_t count = 0;
    for (const auto& node : *stroke.Markers) count += RasterizeNode(layer, *node, 1);
    return count;
}

// The contours and the tile's Origin, U and V must share the layer's pixel coordinates. Returns 1
// or 0 for the whole fill, however many nodes the tile holds.
int32_t PaintPattern(const Canvas& layer, const SvgPatternTile& laid, const vector::Outline& contours, bool evenOdd,
                     float alpha) {
    if (contours.empty()) return 0;
    const uint32_t tw = laid.Width, th = laid.Height;
    const SvgPoint origin = laid.Origin, u = laid.U, v = laid.V;
    const float det = u.X * v.Y - u.Y * v.X;
    // A zero size would make tw - 1 wrap around below. The negated comparison also turns away a
    // NaN determinant, along with edges that are parallel or too short to invert.
    if (tw == 0 || th == 0 || !(std::fabs(det) >= 1e-12f)) return 0;
    // The tile must outlive the PaintThroughCoverage call, since the lambda reads its pixels by
    // reference.
    ScratchLayer tile(tw, th, "svg-pattern");
    int32_t drew = 0;
    for (const auto& node : *laid.Content) drew += RasterizeNode(tile.Get(), *node, 1);
    if (drew == 0) return 0;
    const auto& tilePixels = tile.Get().Pixels;
    const bool painted = Detail::PaintThroughCoverage(layer, contours, evenOdd, alpha, [&](int32_t x, int32_t y) {
        const float px = static_cast<float>(x) + 0.5f - origin.X, py = static_cast<float>(y) + 0.5f - origin.Y;
        // Solves offset = i * U + j * V. With U (20, 0), V (0, 10) and offset (25, 5), det is 200,
        // i is 1.25 and j is 0.5; after wrapping, a 20 by 10 tile is read at column 5, row 5.
        float i = (px * v.Y - py * v.X) / det, j = (py * u.X - px * u.Y) / det;
        // floor, not truncation, so that the tiling carries on to the left of and above the
        // origin: -0.25 wraps to 0.75.
        i -= std::floor(i);
        j -= std::floor(j);
        // A tiny negative value can round to exactly 1 after wrapping, which would index one past
        // the edge without the min.
        const auto tx = std::min(tw - 1, static_cast<uint32_t>(i * static_cast<float>(tw)));
        const auto ty = std::min(th - 1, static_cast<uint32_t>(j * static_cast<float>(th)));
        Rgba color;
        std::copy_n(&tilePixels[(static_cast<size_t>(ty) * tw + tx) * 4], 4, color.begin());
        return color;
    });
    return painted ? 1 : 0;
}

}  // namespace Detail

}  // namespace zamo::svg::SvgSceneRasterizer
