/*
 * Turns a layer's alpha mask into a stroke along its edge, and separately into a block of shaded,
 * shifted copies that give it depth. Distances to the edge become a float coverage of 0 to 255,
 * which opacity scales and rounds to bytes; that byte mask is then painted with a colour, a
 * gradient or a pattern. Coverage can also be had alone, without opacity. The extrusion shares
 * none of this: it checks its own sizes and blends straight into RGBA. No state is kept here
 * between calls, though working buffers are drawn from ScratchBuffers and handed back once read.
 */
#include <algorithm>
#include <cmath>
#include <limits>

#include "fx/EffectGenerators.h"
#include "fx/EffectPipeline.h"
#include "fx/GeneratorSupport.h"
#include "fx/ScratchBuffers.h"
#include "fx/SoftEdgeDistance.h"

namespace zamo::EffectGenerators {

using namespace GeneratorSupport;

namespace {

// The distances inside the content to its edge, where beyond the surface
// counts as clear: content that reaches the surface's side (a raster layer's
// always does) is stroked along it, as along any other edge.
std::vector<float> InsideDistance(std::span<const uint8_t> alpha, int32_t width, int32_t height, float reach) {
    // One extra pixel on each side holds the ring that counts as clear, so a 4 pixel wide mask is
    // measured on rows of 6.
    const size_t pw = static_cast<size_t>(width) + 2, ph = static_cast<size_t>(height) + 2;
    // Contents::Any promises nothing about the starting bytes, so every one must be written: the
    // two fills cover the top and bottom rows, the loop the sides and the inverted alpha between
    // them.
    std::vector<uint8_t> clear = ScratchBuffers::Bytes(pw * ph, ScratchBuffers::Contents::Any);
    std::fill_n(clear.begin(), pw, uint8_t{255});
    std::fill_n(clear.end() - static_cast<std::ptrdiff_t>(pw), pw, uint8_t{255});
    for (size_t y = 0; y < static_cast<size_t>(height); ++y) {
        uint8_t* row = clear.data() + (y + 1) * pw;
        row[0] = row[pw - 1] = 255;
        for (size_t x = 0; x < static_cast<size_t>(width); ++x)
            row[x + 1] = static_cast<uint8_t>(255 - alpha[y * static_cast<size_t>(width) + x]);
    }
    // The mask is inverted, so the distance measured out from the clear area is the distance into
    // the content.
    std::vector<float> padded = SoftEdge::Distance(clear, static_cast<int32_t>(pw), static_cast<int32_t>(ph), reach);
    ScratchBuffers::Keep(std::move(clear));
    std::vector<float> d = ScratchBuffers::Floats(alpha.size(), ScratchBuffers::Contents::Any);
    // Cropping skips the ring: with a width of 4 the first real pixel lies at index 7 of the
    // padded map, one row of 6 and one column in.
    for (size_t y = 0; y < static_cast<size_t>(height); ++y)
        std::copy_n(padded.begin() + static_cast<std::ptrdiff_t>((y + 1) * pw + 1), width,
                    d.begin() + static_cast<std::ptrdiff_t>(y * static_cast<size_t>(width)));
    ScratchBuffers::Keep(std::move(padded));
    return d;
}

}  // namespace

// Gives the stroke's strength per pixel as floats from 0 to 255, before opacity and rounding. Each
// position applies the same ramp, clamp(w - d, 0, 1), to a different distance: at w = 3 it is full
// up to d = 2, half at 2.5 and none from 3 on.
std::vector<float> ComputeStrokeCoverage(std::span<const uint8_t> alpha, int32_t width, int32_t height,
                                         StrokePosition position, float size) {
    const size_t n = CheckedMask(alpha, width, height);
    // A size below 1, zero and negative ones included, still draws a stroke of one pixel.
    // GenerateGradientStroke repeats this minimum for its box, so the two must change together.
    const float w = std::max(1.0f, Finite(size));
    // Distances run from the edge each antialiased pixel places inside itself,
    // so a soft edge (a feathered or gradient-faded layer) is stroked where its
    // faintest pixel ends: a stroke of size w covers w whole pixels beyond a
    // hard edge and fades over the next, as merged images show.
    std::vector<float> coverage = ScratchBuffers::Floats(n);
    const std::span<const uint8_t> a = alpha.first(n);
    switch (position) {
        case StrokePosition::Inside: {
            std::vector<float> d = InsideDistance(a, width, height, w);
            FxMath::ForChunks(n, [&](size_t begin, size_t end) {
                // The ramp is scaled by the pixel's own alpha, so an inside stroke is never
                // stronger than the layer it lies on. Clear pixels are skipped and keep the value
                // coverage was created with, which is why that buffer is not requested with
                // Contents::Any.
                for (size_t i = begin; i < end; ++i)
                    if (a[i] > 0) coverage[i] = a[i] * std::clamp(w - d[i], 0.0f, 1.0f);
            });
            ScratchBuffers::Keep(std::move(d));
            break;
        }
        case StrokePosition::Center: {
            std::vector<float> inside = InsideDistance(a, width, height, w);
            std::vector<float> outside = SoftEdge::Distance(a, width, height, w);
            FxMath::ForChunks(n, [&](size_t begin, size_t end) {
                for (size_t i = begin; i < end; ++i) {
                    // Half the width goes to each side, and a partly covered pixel mixes both
                    // ramps by its alpha. At w = 4 a pixel with both distances 0 gets the full 255
                    // whatever its alpha; at w = 1 the same pixel gets 127.5, as the ramp starts
                    // from 0.5.
                    const float k = a[i] / 255.0f;
                    coverage[i] = 255.0f * (k * std::clamp(w / 2.0f - inside[i], 0.0f, 1.0f) +
                                            (1.0f - k) * std::clamp(w / 2.0f - outside[i], 0.0f, 1.0f));
                }
            });
            ScratchBuffers::Keep(std::move(inside));
            ScratchBuffers::Keep(std::move(outside));
            break;
        }
        case StrokePosition::Outside: {
            // Under the opaque interior the layer hides the stroke; it is left out there.
            std::vector<float> d = SoftEdge::Distance(a, width, height, w);
            FxMath::ForChunks(n, [&](size_t begin, size_t end) {
                // Alpha does not weaken the stroke here: a half covered rim pixel takes the ramp's
                // full value, so the stroke continues beneath the soft edge.
                for (size_t i = begin; i < end; ++i)
                    if (a[i] != 255) coverage[i] = 255.0f * std::clamp(w - d[i], 0.0f, 1.0f);
            });
            ScratchBuffers::Keep(std::move(d));
            break;
        }
    }
    return coverage;
}

namespace {

// The stroke's coverage under its opacity, in bytes.
std::vector<uint8_t> StrokeStrength(std::span<const uint8_t> alpha, int32_t width, int32_t height,
                                    StrokePosition position, float size, float opacity) {
    std::vector<float> coverage = ComputeStrokeCoverage(alpha, width, height, position, size);
    const float k = std::clamp(Finite(opacity), 0.0f, 1.0f);
    std::vector<uint8_t> strength = ScratchBuffers::Bytes(coverage.size(), ScratchBuffers::Contents::Any);
    FxMath::ForChunks(coverage.size(), [&](size_t begin, size_t end) {
        // Opacity is applied to the float coverage so that rounding happens once: 127.5 at opacity
        // 0.5 is 63.75 and becomes 64.
        for (size_t i = begin; i < end; ++i) strength[i] = RoundToByte(k * coverage[i]);
    });
    ScratchBuffers::Keep(std::move(coverage));
    return strength;
}

}  // namespace

std::vector<uint8_t> GenerateStroke(std::span<const uint8_t> alpha, int32_t width, int32_t height,
                                    StrokePosition position, const Rgba& color, float size, float opacity) {
    std::vector<uint8_t> strength = StrokeStrength(alpha, width, height, position, size, opacity);
    std::vector<uint8_t> painted = Paint(strength, color);
    ScratchBuffers::Keep(std::move(strength));
    return painted;
}

std::vector<uint8_t> GenerateGradientStroke(std::span<const uint8_t> alpha, int32_t width, int32_t height,
                                            StrokePosition position, const GradientDef& gradient, bool reverse,
                                            float angle, float scale, float offsetX, float offsetY, float size,
                                            float opacity, std::optional<GradientBox> box) {
    // This runs before the scan below, which indexes alpha directly and relies on the CheckedMask
    // call made on the way.
    const std::vector<uint8_t> strength = StrokeStrength(alpha, width, height, position, size, opacity);
    // The gradient spans the stroke: the layer's content widened by the part
    // of the stroke that lies outside it, not the surface the effects' margin
    // adds around it. The content is what covers half a pixel or more, so an
    // antialiased rim of fainter pixels (type's) does not widen it, as merged
    // images show; content that covers no pixel by half spans what it covers.
    if (!box) {
        // A right of -1 marks that nothing was found. A pass at 128 that finds no pixel leaves all
        // four bounds untouched, so the pass at 1 starts afresh.
        int32_t left = width, top = height, right = -1, bottom = -1;
        for (const uint8_t least : {uint8_t{128}, uint8_t{1}}) {
            for (int32_t y = 0; y < height; ++y)
                for (int32_t x = 0; x < width; ++x)
                    if (alpha[static_cast<size_t>(x) + static_cast<size_t>(width) * static_cast<size_t>(y)] >= least)
                        left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = y;
            if (right >= 0) break;
        }
        const float stroke = std::max(1.0f, Finite(size));
        const float beyond = position == StrokePosition::Outside  ? stroke
                             : position == StrokePosition::Center ? stroke / 2.0f
                                                                  : 0.0f;
        // Right and bottom are the last covered pixels, hence the + 1. Content in columns 10 to 19
        // with an outside stroke of 3 spans 7 to 23, and with a centred one 8.5 to 21.5. An empty
        // layer leaves the box unset.
        if (right >= 0)
            box = GradientBox{static_cast<float>(left) - beyond, static_cast<float>(top) - beyond,
                              static_cast<float>(right + 1) + beyond, static_cast<float>(bottom + 1) + beyond};
    }
    return GenerateGradientOverlay(strength, width, height, gradient, reverse, angle, scale, offsetX, offsetY, false,
                                   box);
}

std::vector<uint8_t> GeneratePatternStroke(std::span<const uint8_t> alpha, int32_t width, int32_t height,
                                           StrokePosition position, const EffectPixelSource* pattern, float angle,
                                           float scale, float offsetX, float offsetY, float size, float opacity) {
    const std::vector<uint8_t> strength = StrokeStrength(alpha, width, height, position, size, opacity);
    // The overlay takes scale before angle, the reverse of this function's own order; both are
    // floats, so a swap would still compile.
    return EffectPipeline::GeneratePatternOverlay(strength, width, height, pattern, scale, angle, offsetX, offsetY);
}

std::vector<uint8_t> GenerateStrokeCoverage(std::span<const uint8_t> alpha, int32_t width, int32_t height,
                                            StrokePosition position, float size) {
    const std::vector<float> coverage = ComputeStrokeCoverage(alpha, width, height, position, size);
    std::vector<uint8_t> band(coverage.size());
    for (size_t i = 0; i < coverage.size(); ++i) band[i] = RoundToByte(coverage[i]);
    return band;
}

// The threshold itself counts as covered, so a threshold of 0 marks every byte, zeros included.
std::vector<uint8_t> BuildCoverageMask(std::span<const uint8_t> bytes, uint8_t threshold) {
    std::vector<uint8_t> mask(bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i) mask[i] = bytes[i] >= threshold ? 255 : 0;
    return mask;
}

std::vector<uint8_t> GenerateExtrude3D(std::span<const uint8_t> alpha, int32_t width, int32_t height, const Rgba& color,
                                       float depth, float angle, float lightX, float lightY, float lightZ) {
    // Through uint32_t a negative side becomes huge, so -1 by 1 gives 4294967295 and is refused by
    // the next check.
    const uint64_t count = static_cast<uint64_t>(static_cast<uint32_t>(width)) * static_cast<uint32_t>(height);
    if (count > static_cast<uint64_t>(INT32_MAX)) throw OverflowError();
    if (alpha.size() < count) throw ArgumentError("The alpha buffer is shorter than the declared dimensions.", "alpha");
    if (count * 4 > static_cast<uint64_t>(INT32_MAX)) throw OverflowError();
    std::vector<uint8_t> out(static_cast<size_t>(count) * 4);
    if (width == 0 || height == 0) return out;
    float lx = Finite(lightX), ly = Finite(lightY), lz = Finite(lightZ);
    const float length = std::sqrt(lx * lx + ly * ly + lz * lz);
    // A light with practically no length has no direction to normalise, so it is taken as shining
    // straight along z.
    if (length < 1e-6f) {
        lx = 0, ly = 0, lz = 1;
    } else {
        lx /= length, ly /= length, lz /= length;
    }
    // Written as a negation so that a NaN depth returns the blank result as well.
    if (!(depth > 0.0f)) return out;
    const float a = FxMath::Radians(Finite(angle));
    const float co = std::cos(a), si = std::sin(a);
    // Copies moved farther than the surface's diagonal land off it entirely,
    // so they are not drawn: a depth from a file costs at most one pass per
    // pixel of the diagonal.
    const double diagonal = std::ceil(std::hypot(static_cast<double>(width), static_cast<double>(height))) + 1.0;
    // The cap is applied in double before the cast, so even an infinite depth fits: a 100 by 100
    // surface stops at 143 layers, and a depth of 2.3 draws 3.
    const int32_t layers =
        static_cast<int32_t>(std::min<double>(std::max(1.0, std::ceil(static_cast<double>(depth))), diagonal));
    // One shade serves every layer, from the light's dot product with (-co, -si, 1), the way the
    // copies move. At angle 0 a light of (0, 0, 1) gives 1, and one of (1, 0, 0) leaves the floor
    // of 0.35, turning a channel of 200 into 70.
    const float t = std::clamp(std::max(0.0f, lz - lx * co - ly * si) * 0.65f + 0.35f, 0.0f, 1.0f);
    const float shaded[3] = {RoundHalfEven(color[0] * t), RoundHalfEven(color[1] * t), RoundHalfEven(color[2] * t)};
    const float colourAlpha = color[3] / 255.0f;
    // The farthest copy is drawn first so that nearer ones blend over it. The loop ends at 1, so
    // the unmoved shape is not drawn.
    for (int32_t i = layers; i >= 1; --i) {
        const int64_t ox = FxMath::RoundToInt(static_cast<float>(i) * co);
        const int64_t oy = FxMath::RoundToInt(static_cast<float>(i) * si);
        for (int32_t y = 0; y < height; ++y) {
            // Output pixels read from the position plus the offset, so the copy moves the opposite
            // way: at angle 0, layer 3 fills x = 5 from x = 8, a shift to the left.
            const int64_t sy = y + oy;
            if (sy < 0 || sy >= height) continue;
            for (int32_t x = 0; x < width; ++x) {
                const int64_t sx = x + ox;
                if (sx < 0 || sx >= width) continue;
                const uint8_t source =
                    alpha[static_cast<size_t>(sx) + static_cast<size_t>(width) * static_cast<size_t>(sy)];
                if (source == 0) continue;
                uint8_t* px = out.data() + 4 * (static_cast<size_t>(x) + static_cast<size_t>(width) * y);
                const float g = source / 255.0f * colourAlpha;
                const float k = px[3] / 255.0f;
                // Colours are stored unmultiplied, so each side is weighted by its alpha and the
                // sum divided by the new alpha. Two copies of strength 0.5 on one pixel give 0.5,
                // then about 0.75.
                const float outAlpha = k * (1.0f - g) + g;
                for (int c = 0; c < 3; ++c) px[c] = RoundToByte((px[c] * k * (1.0f - g) + shaded[c] * g) / outAlpha);
                px[3] = RoundToByte(255.0f * outAlpha);
            }
        }
    }
    return out;
}

}  // namespace zamo::EffectGenerators
