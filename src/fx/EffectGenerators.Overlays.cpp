/*
 * Computes the pixels of three fills that cover a shape's alpha mask: satin, a plain colour and a
 * gradient. Satin differences two displaced copies of the blurred mask, optionally bends the
 * result through a contour, and limits it to the mask before painting. The plain colour paints the
 * mask as it is. The gradient fixes its axis, centre and span once, then maps each covered pixel
 * to a position from 0 to 1 that selects both colour and opacity.
 */
#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "fx/EffectGenerators.h"
#include "fx/EmbossRelief.h"
#include "fx/FxHelpers.h"
#include "fx/GeneratorSupport.h"
#include "fx/NoiseGradient.h"

namespace zamo::EffectGenerators {
namespace {

using namespace GeneratorSupport;

// Three passes of one radius reach 3 x radius pixels, which the margin in GenerateSatin relies on.
std::vector<float> ThreeBoxPasses(std::vector<float> field, int32_t width, int32_t height, int32_t radius) {
    return FxHelpers::RepeatedBoxBlurF32(std::move(field), width, height, radius, 3);
}

// The bilinear sample at (x, y), in the coordinates of the surface the map
// pads by margin on every side; clear beyond the map.
float SamplePadded(std::span<const float> map, int32_t pw, int32_t ph, int32_t margin, float x, float y) {
    const float left = std::floor(x), top = std::floor(y);
    // The negated comparisons also send NaN to the clear result, and the range test comes before
    // the casts because converting an out-of-range float to an integer is undefined.
    if (!(left >= static_cast<float>(-margin)) || !(top >= static_cast<float>(-margin)) ||
        !(left < static_cast<float>(pw - margin)) || !(top < static_cast<float>(ph - margin)))
        return 0;
    const int32_t x0 = static_cast<int32_t>(left) + margin, y0 = static_cast<int32_t>(top) + margin;
    // In the last column or row the missing neighbour repeats the edge value.
    const int32_t x1 = std::min(x0 + 1, pw - 1), y1 = std::min(y0 + 1, ph - 1);
    const float fx = x - left, fy = y - top;
    auto v = [&](int32_t px, int32_t py) { return map[static_cast<size_t>(px) + static_cast<size_t>(pw) * py]; };
    return (1.0f - fy) * ((1.0f - fx) * v(x0, y0) + fx * v(x1, y0)) + fy * ((1.0f - fx) * v(x0, y1) + fx * v(x1, y1));
}

}  // namespace

// The box ends on the last pixel's coordinate, not one past it as the default box of
// GenerateGradientOverlay does: a width of 100 gives X1 = 99, and a width of 0 or 1 gives an empty
// span.
GradientBox LayerGradientBox(int32_t width, int32_t height) {
    return {0.0f, 0.0f, static_cast<float>(std::max(width, 1) - 1), static_cast<float>(std::max(height, 1) - 1)};
}

std::vector<uint8_t> GenerateSatin(std::span<const uint8_t> alpha, int32_t width, int32_t height, const Rgba& color,
                                   bool invert, const ContourCurve* contour, float angle, float distance, float size,
                                   bool wholePixels) {
    const size_t n = CheckedMask(alpha, width, height);
    const float d = std::max(1.0f, Finite(distance));
    const float s = std::max(Finite(size), 0.0f);
    const float a = FxMath::Radians(Finite(angle));
    std::vector<uint8_t> m(n);
    if (!wholePixels) {
        // Beyond the surface lies clear: both blurs run on a surface padded
        // beyond their reach, so content that reaches the surface's side
        // fades there as at any other edge.
        const int32_t r1 = static_cast<int32_t>(s / 4.5f + 0.5f), r2 = static_cast<int32_t>(s / 3.5f + 0.5f);
        // Room for three passes of each blur plus two pixels: size 9 gives r1 = 2, r2 = 3 and a
        // margin of 17.
        const int32_t margin = 3 * (r1 + r2) + 2;
        const int32_t pw = width + 2 * margin, ph = height + 2 * margin;
        std::vector<float> f = FxHelpers::ToFloats(PadMask(alpha, width, height, margin));
        if (r1 > 0) f = ThreeBoxPasses(f, pw, ph, r1);
        const float c = std::cos(a) * d, sn = std::sin(a) * d;
        std::vector<float> padded(f.size());
        FxMath::ForRows(ph, pw, [&](int32_t y) {
            const float fy = static_cast<float>(y - margin);
            for (int32_t x = 0; x < pw; ++x) {
                const float fx = static_cast<float>(x - margin);
                // The two samples lie 2 x d apart, centred on the pixel. The sine enters with
                // opposite sign to the cosine because y grows downwards.
                const float diff =
                    SamplePadded(f, pw, ph, margin, fx - c, fy + sn) - SamplePadded(f, pw, ph, margin, fx + c, fy - sn);
                padded[static_cast<size_t>(x) + static_cast<size_t>(pw) * static_cast<size_t>(y)] =
                    RoundToByte(std::abs(diff));
            }
        });
        if (r2 > 0) padded = ThreeBoxPasses(std::move(padded), pw, ph, r2);
        m = FxHelpers::TruncatedBytes(Crop(padded, width, height, margin));
    } else {
        // The shape blurred as the glows and shadows blur (0.43 x size), on a
        // surface padded beyond the blur's and the move's reach, then two
        // copies moved apart by whole pixels and differenced: the merged
        // images' satin, without a second blur of the difference.
        const int64_t dx = FxMath::RoundToInt(std::cos(a) * d), dy = FxMath::RoundToInt(-std::sin(a) * d);
        const float sigma = std::max(1.0f, 0.43f * s);
        // Size 20 gives sigma 8.6 and a margin of 26 + 2 = 28. Size 0 skips the blur, so it needs
        // no padding.
        const int32_t margin = s > 0.0f ? static_cast<int32_t>(std::ceil(3.0f * sigma)) + 2 : 0;
        const int32_t pw = width + 2 * margin, ph = height + 2 * margin;
        std::vector<float> f = FxHelpers::ToFloats(PadMask(alpha, width, height, margin));
        if (s > 0.0f) f = FxHelpers::GaussianBoxBlurF32(f, pw, ph, 3, sigma);
        auto at = [&](int64_t x, int64_t y) -> float {
            x += margin, y += margin;
            // A distance longer than the margin reads clear here instead of leaving the map.
            if (x < 0 || y < 0 || x >= pw || y >= ph) return 0.0f;
            return f[static_cast<size_t>(x) + static_cast<size_t>(pw) * static_cast<size_t>(y)];
        };
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                m[static_cast<size_t>(x) + static_cast<size_t>(width) * y] =
                    RoundToByte(std::abs(at(x - dx, y - dy) - at(x + dx, y + dy)));
    }
    if (contour && !contour->Points.empty()) {
        // Read mirrored and measured from the end, so a linear contour keeps
        // the map as it is.
        const std::vector<float> table = EmbossRelief::ContourCurveLut(contour, 4096);
        // Measuring from the last entry keeps a map value of 0 at 0 whatever the contour. With a
        // table rising from 0 to 1, a value of 255 reads entry 0 and gives |0 - 1| x 255 = 255.
        const float end = table[4095];
        for (uint8_t& v : m) {
            const float t = std::clamp(v / 255.0f, 0.0f, 1.0f);
            const float p = 4095.0f * (1.0f - t);
            const size_t i = static_cast<size_t>(p);
            const float value =
                table[i] + (p - static_cast<float>(i)) * (table[std::min<size_t>(i + 1, 4095)] - table[i]);
            v = ClampToByte(std::clamp(std::abs(value - end) * 255.0f, 0.0f, 255.0f));
        }
    }
    // Inverting before the multiplication keeps the colour inside the shape, as alpha 0 still
    // gives 0. A value of 55 inverts to 200 and under alpha 128 becomes 25600 / 255 = 100,
    // truncated.
    for (size_t i = 0; i < n; ++i) {
        const int32_t v = invert ? 255 - m[i] : m[i];
        m[i] = static_cast<uint8_t>(v * alpha[i] / 255);
    }
    return Paint(m, color);
}

std::vector<uint8_t> GenerateColorOverlay(std::span<const uint8_t> alpha, int32_t width, int32_t height,
                                          const Rgba& color) {
    const size_t n = CheckedMask(alpha, width, height);
    return Paint(alpha.first(n), color);
}

std::vector<uint8_t> GenerateGradientOverlay(std::span<const uint8_t> alpha, int32_t width, int32_t height,
                                             const GradientDef& source, bool reverse, float angle, float scale,
                                             float offsetX, float offsetY, bool wholePixelEnds,
                                             std::optional<GradientBox> box) {
    const size_t n = CheckedMask(alpha, width, height);
    const GradientPtr gradient = NoiseGradient::ForSampling(source);
    const float a = FxMath::Radians(Finite(angle));
    float co = std::cos(a), si = std::sin(a);
    // The scale is a percentage; zero, negative and NaN values count as 100.
    const float k = scale > 0.0f ? scale / 100.0f : 1.0f;
    const GradientBox frame = box.value_or(GradientBox{0, 0, static_cast<float>(width), static_cast<float>(height)});
    const float w = std::max(0.0f, frame.X1 - frame.X0), h = std::max(0.0f, frame.Y1 - frame.Y0);
    float cx = frame.X0 + Finite(offsetX) / 100.0f * w + w / 2.0f;
    float cy = frame.Y0 + Finite(offsetY) / 100.0f * h + h / 2.0f;
    constexpr float largest = std::numeric_limits<float>::max();
    // Distance from the box's centre to its sides along the angle; the smaller one is the side met
    // first. An axis almost at right angles gets the largest float so that the other decides. A
    // 200 x 100 box has a span of 200 at angle 0 and about 141 at 45 degrees.
    const float ex = std::abs(co) > 1e-6f ? (w / 2.0f) / std::abs(co) : largest;
    const float ey = std::abs(si) > 1e-6f ? (h / 2.0f) / std::abs(si) : largest;
    // The lower bound keeps the divisions by span defined for an empty box.
    float span = 2.0f * std::max(1e-4f, k * std::min(ex, ey));
    if (wholePixelEnds) {
        // A linear gradient runs between its two ends, the others from the
        // centre to the end; each point is floored to a whole pixel.
        const bool linear = gradient->GradientType < 1 || gradient->GradientType > 4;
        const float half = span / 2.0f;
        const float sx = std::floor(linear ? cx - co * half : cx), sy = std::floor(linear ? cy + si * half : cy);
        const float endX = std::floor(cx + co * half), endY = std::floor(cy - si * half);
        const float length = std::hypot(endX - sx, endY - sy);
        // Direction, span and centre are rebuilt from the floored points, or kept when both fall
        // on one pixel. A box from 0 to 99 at angle 0 has its linear ends at 0 and 99, so span is
        // 99; other types run from 49 to 99, so span is 100.
        if (length > 0.0f) {
            co = (endX - sx) / length, si = (sy - endY) / length;
            span = linear ? length : 2.0f * length;
            cx = linear ? (sx + endX) / 2.0f : sx, cy = linear ? (sy + endY) / 2.0f : sy;
        }
    }
    std::vector<uint8_t> out(n * 4);
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            const size_t i = static_cast<size_t>(x) + static_cast<size_t>(width) * y;
            // Skipped pixels keep the zeros the vector starts with.
            if (alpha[i] == 0) continue;
            const float dx = static_cast<float>(x) - cx, dy = static_cast<float>(y) - cy;
            // The offset is turned into the gradient's own axes and scaled so that the ends lie at
            // -0.5 and 0.5 along it.
            const float along = (co * dx - si * dy) / span;
            const float across = (si * dx + co * dy) / span;
            float v;
            switch (gradient->GradientType) {
                case 1: v = 2.0f * std::sqrt(along * along + across * across); break;
                // At angle 0 a point to the right of the centre gives 0, one straight below 0.25
                // and one to the left 0.5.
                case 2: v = (std::atan2(-across, -along) + FxMath::Pi) / 6.2831855f; break;
                case 3: v = std::abs(2.0f * along); break;
                case 4: v = 2.0f * (std::abs(along) + std::abs(across)); break;
                default: v = along + 0.5f; break;
            }
            // Positions past the ends take the end values. Reversing afterwards turns colour and
            // opacity together, since both are sampled at v.
            v = std::clamp(v, 0.0f, 1.0f);
            if (reverse) v = 1.0f - v;
            const Rgba colour = SampleGradient(*gradient, v);
            out[4 * i] = colour[0];
            out[4 * i + 1] = colour[1];
            out[4 * i + 2] = colour[2];
            // Opacity comes from the transparency stops, not from colour[3]. Adding 127 rounds to
            // nearest: alpha 100 at opacity 101 gives 40, where plain division would give 39.
            out[4 * i + 3] = static_cast<uint8_t>((alpha[i] * SampleGradientTransparency(*gradient, v) + 127) / 255);
        }
    }
    return out;
}

}  // namespace zamo::EffectGenerators
