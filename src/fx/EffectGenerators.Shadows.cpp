#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <optional>
#include <utility>

#include "core/Parallel.h"
#include "document/PixelRect.h"
#include "fx/BoxCascade.h"
#include "fx/Edt.h"
#include "fx/EffectGenerators.h"
#include "fx/EmbossRelief.h"
#include "fx/FxHelpers.h"
#include "fx/GeneratorSupport.h"
#include "fx/KritaEffectSizes.h"
#include "fx/NoiseGradient.h"
#include "fx/ScratchBuffers.h"

namespace zamo::EffectGenerators {
namespace {

using namespace GeneratorSupport;

struct Offset {
    int64_t X = 0;
    int64_t Y = 0;
};

// The shadow's move: angle 0 casts it to the left, 90 straight down.
Offset ShadowOffset(float angle, float distance) {
    const float a = FxMath::Radians(Finite(angle));
    const float d = Finite(distance);
    return {FxMath::RoundToInt(-std::cos(a) * d), FxMath::RoundToInt(std::sin(a) * d)};
}

// The box passes that blur a shadow of size pixels (none for size 0): they
// spread it as a Gaussian of 0.43 x size, as the glows blur and as the
// authoring application's shadows fall off. Five passes of radius r have a
// variance of 5 r (r + 1) / 3; a blur narrower than five passes of radius 1
// takes fewer passes.
struct ShadowBlur {
    int32_t Radius = 0;
    int32_t Passes = 5;
};

ShadowBlur ShadowBlurOf(float size) {
    const int32_t s = FxMath::RoundToInt(std::max(Finite(size), 0.0f));
    if (s <= 0) return {0, 5};
    const float variance = 0.43f * 0.43f * static_cast<float>(s) * static_cast<float>(s);
    const int32_t r = std::max(1, FxMath::RoundToInt(std::sqrt(0.6f * variance + 0.25f) - 0.5f));
    if (r > 1) return {r, 5};
    return {1, std::clamp(FxMath::RoundToInt(1.5f * variance), 1, 5)};
}

// The glow values through the range and the contour, in place.
void ShapeByRange(std::vector<float>& values, float range, const ContourCurve* contour, bool wraps) {
    const float r = std::clamp(Finite(range) / 100.0f, 0.01f, 1.0f);
    // Past the range the strength holds full, or starts over from none as
    // the byte it is kept in overflows.
    const auto ranged = [r, wraps](float v) {
        const float t = std::clamp(v / 255.0f, 0.0f, 1.0f) / r;
        if (!wraps) return std::min(1.0f, t);
        return static_cast<float>(static_cast<int32_t>(t * 255.0f) & 255) / 255.0f;
    };
    if (contour) {
        const std::vector<float> table = EmbossRelief::ContourCurveLut(contour, 4096);
        FxMath::ForChunks(values.size(), [&](size_t begin, size_t end) {
            for (size_t i = begin; i < end; ++i)
                values[i] = EmbossRelief::SampleContourLut(table, ranged(values[i])) * 255.0f;
        });
    } else if (r < 0.999f) {
        FxMath::ForChunks(values.size(), [&](size_t begin, size_t end) {
            for (size_t i = begin; i < end; ++i) values[i] = 255.0f * ranged(values[i]);
        });
    }
}

// The contour as a map of strength bytes, or none where it is linear: a
// shadow's blurred strength goes through it as a glow's does.
std::optional<std::array<uint8_t, 256>> ContourBytes(const ContourCurve* contour) {
    if (!contour) return std::nullopt;
    const std::vector<float> table = EmbossRelief::ContourCurveLut(contour, 4096);
    if (EmbossRelief::IsLinearContourLut(table)) return std::nullopt;
    std::array<uint8_t, 256> bytes{};
    for (int v = 0; v < 256; ++v)
        bytes[static_cast<size_t>(v)] =
            RoundToByte(255.0f * EmbossRelief::SampleContourLut(table, static_cast<float>(v) / 255.0f));
    return bytes;
}

// The smallest rectangle holding every non-zero value of the mask.
std::optional<PixelRect> NonZeroBounds(std::span<const uint8_t> alpha, int32_t width, int32_t height) {
    PixelRect bounds{width, height, 0, 0};
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* row = alpha.data() + static_cast<size_t>(width) * static_cast<size_t>(y);
        int32_t first = 0;
        while (first < width && row[first] == 0) ++first;
        if (first == width) continue;
        int32_t last = width;
        while (row[last - 1] == 0) --last;
        bounds = bounds.Union({first, y, last, y + 1});
    }
    if (bounds.IsEmpty()) return std::nullopt;
    return bounds;
}

// A glow's size, the hard part its spread takes of it (g) and the rest
// (soft), blurred as a Gaussian of sigma.
struct GlowSpan {
    float Size, G, Soft, Sigma;
};

// Krita gives the hard part of a choked or spread precise glow less of the
// size and its blur the rest (a fifth of the choke's square less); its
// softer glows are drawn by KritaGlowOf.
GlowSpan GlowSpanOf(float spreadPercent, float sizePixels, bool krita = false) {
    const float spread = std::clamp(Finite(spreadPercent), 0.0f, 100.0f);
    const float size = std::max(Finite(sizePixels), 0.0f);
    const float share = spread / 100.0f;
    const float g = (krita ? share * (1.0f - share / 5.0f) : share) * size;
    const float soft = size - g;
    return {size, g, soft, std::max(1.0f, 0.43f * std::max(soft, 0.0f))};
}

// A glow as Krita draws it, in its own sizes (the size its file holds):
// each part blurred by a Gaussian of sigma 0.3 (size + 1), a choke or spread
// taking its share of the size in whole pixels, rounded, as a glow of that
// size whose strength is then ten times over (full where it was a tenth),
// and the rest of the size blurring that (measured on squares of sizes 6 to
// 36 choked by 0 to 100 %: a glow of size 20 choked by 50 % is half strong
// 5.7 pixels in, one choked by 45 % 5.1 pixels in).
struct KritaGlowSpan {
    float Spread = 0, Rest = 0;
};

KritaGlowSpan KritaGlowSpanOf(float spreadPercent, float sizePixels, bool inner) {
    const float size = std::max(
        KritaEffectSizes::AsKritaDraws(inner ? "InnerGlow" : "OuterGlow", std::max(Finite(sizePixels), 0.0f)), 0.0f);
    const float spread = std::floor(std::clamp(Finite(spreadPercent), 0.0f, 100.0f) / 100.0f * size + 0.5f);
    return {spread, std::max(size - spread, 0.0f)};
}

float KritaGlowSigma(float size) { return size > 0.0f ? 0.3f * (size + 1.0f) : 0.0f; }

// How far Krita's glow reads around a pixel.
int64_t KritaGlowReach(const KritaGlowSpan& span) {
    return int64_t{FxHelpers::SampledGaussianReach(KritaGlowSigma(span.Spread))} +
           FxHelpers::SampledGaussianReach(KritaGlowSigma(span.Rest));
}

// The strength map (0..255, outside the shape for an inner glow, the shape
// for an outer one) spread and blurred as Krita does.
std::vector<float> KritaGlowOf(std::vector<float> map, int32_t width, int32_t height, const KritaGlowSpan& span) {
    if (span.Spread > 0.0f) {
        map = FxHelpers::SampledGaussianBlurF32(map, width, height, KritaGlowSigma(span.Spread));
        FxMath::ForChunks(map.size(), [&](size_t begin, size_t end) {
            for (size_t i = begin; i < end; ++i) map[i] = std::min(255.0f, 10.0f * map[i]);
        });
    }
    if (span.Rest > 0.0f) map = FxHelpers::SampledGaussianBlurF32(map, width, height, KritaGlowSigma(span.Rest));
    return map;
}

// 255 x clamp(g + 0.5 - d, 0, 1): the hard part of a glow of radius g.
std::vector<float> HardPart(std::span<const float> distances, float g) {
    std::vector<float> out = ScratchBuffers::Floats(distances.size(), ScratchBuffers::Contents::Any);
    FxMath::ForChunks(out.size(), [&](size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i) out[i] = 255.0f * std::clamp(g + 0.5f - distances[i], 0.0f, 1.0f);
    });
    return out;
}

// A blurred map through one more box two pixels wide on each axis, reaching
// the pixel to the right and the one below: it lies half a pixel towards the
// upper left. A gradient glow's colour follows the softer glow so, as merged
// images show (around a disc its colour reaches a pixel further out on the
// upper left than on the lower right).
std::vector<float> TowardsUpperLeft(std::vector<float> map, int32_t width, int32_t height) {
    if (width == 0 || height == 0) return map;
    const auto w = static_cast<size_t>(width);
    FxMath::ForRows(height, width, [&](int32_t y) {
        float* row = map.data() + w * static_cast<size_t>(y);
        for (size_t x = 0; x + 1 < w; ++x) row[x] = 0.5f * (row[x] + row[x + 1]);
    });
    for (size_t y = 0; y + 1 < static_cast<size_t>(height); ++y) {
        float* row = map.data() + w * y;
        const float* below = row + w;
        for (size_t x = 0; x < w; ++x) row[x] = 0.5f * (row[x] + below[x]);
    }
    return map;
}

// The strength of a gradient glow, from each pixel's distance to the edge
// (`distances`): it holds out to nearly the glow's size and then falls off
// quickly, as the merged images show (the gradient's far end carries the
// tail).
std::vector<float> HeldGlowStrength(const std::vector<float>& distances, float size, float g, int32_t width,
                                    int32_t height) {
    const float wide = size - std::max(0.0f, 0.15f * size - g);
    std::vector<float> o(distances.size());
    for (size_t i = 0; i < o.size(); ++i) o[i] = 255.0f * std::clamp(wide - (distances[i] - 0.5f), 0.0f, 1.0f);
    return FxHelpers::GaussianBoxBlurF32(o, width, height, 3, std::max(1.0f, 0.1f * size));
}

// The strength of a Krita file's inner gradient glow from its softer glow,
// before its range: full down to a tenth of the softer glow's, fading out
// below (an inner glow of size 12 at range 50 is a tenth strong where its
// softer glow is 1/200).
std::vector<float> KritaInnerHeldGlowStrength(const std::vector<float>& softer) {
    std::vector<float> o(softer.size());
    for (size_t i = 0; i < o.size(); ++i) o[i] = 255.0f * std::clamp(softer[i] / 255.0f * 10.0f - 0.02f, 0.0f, 1.0f);
    return o;
}

// The strength of a Krita file's outer gradient glow from its softer glow
// over its range (at most 1), its range drawn so: none up to 1/85 of it,
// rising as a square to full at about a tenth (measured on squares and
// discs of sizes 4 to 25 at ranges 50, 75 and 100: at range 50 a quarter
// strong where the softer glow is 1/37, at 100 where it is 1/18).
std::vector<float> KritaOuterHeldGlowStrength(const std::vector<float>& softer, float range) {
    const float r = std::clamp(Finite(range) / 100.0f, 0.01f, 1.0f);
    std::vector<float> o(softer.size());
    for (size_t i = 0; i < o.size(); ++i) {
        const float u = std::min(1.0f, softer[i] / 255.0f / r);
        const float rise = std::max(0.0f, 8.5f * u - 0.1f);
        o[i] = 255.0f * std::min(1.0f, 2.0f * rise * rise);
    }
    return o;
}

}  // namespace

std::vector<uint8_t> GenerateShadow(std::span<const uint8_t> alpha, int32_t width, int32_t height, const Rgba& color,
                                    float angle, float distance, float spread, float size,
                                    std::optional<PixelRect> within, const ContourCurve* contour) {
    const size_t n = CheckedMask(alpha, width, height);
    const std::optional<std::array<uint8_t, 256>> shaped = ContourBytes(contour);
    const Offset offset = ShadowOffset(angle, distance);
    std::vector<uint8_t> out = ScratchBuffers::Bytes(n * 4);
    const std::optional<PixelRect> content = NonZeroBounds(alpha, width, height);
    if (!content) return out;
    // The spread grows the shape by its share of the size, hard edged, and
    // the rest of the size blurs it, as the glows do.
    const float s = std::max(Finite(size), 0.0f);
    const float grow = std::clamp(Finite(spread), 0.0f, 100.0f) / 100.0f * s;
    const ShadowBlur blur = ShadowBlurOf(s - grow);
    const int32_t r = blur.Radius;
    BoxCascade::MovedMask moved{alpha.data(), width, *content, offset.X, offset.Y};
    std::vector<uint8_t> grown;
    if (grow > 0.0f) {
        // The content with room for the growth, on its own surface: the
        // distances it is grown by never depend on the frame.
        const int32_t m = static_cast<int32_t>(std::ceil(grow)) + 1;
        const auto cw = static_cast<int32_t>(content->Width()), ch = static_cast<int32_t>(content->Height());
        const int32_t gw = cw + 2 * m, gh = ch + 2 * m;
        grown.assign(FxMath::PixelCount(gw, gh), 0);
        for (int32_t y = 0; y < ch; ++y)
            std::copy_n(alpha.data() + static_cast<size_t>(content->X0) +
                            static_cast<size_t>(width) * static_cast<size_t>(content->Y0 + y),
                        cw,
                        grown.data() + static_cast<size_t>(m) + static_cast<size_t>(gw) * static_cast<size_t>(y + m));
        const std::vector<float> hard = HardPart(Roots(Edt::EdtOutside(grown, gw, gh)), grow);
        for (size_t i = 0; i < grown.size(); ++i)
            grown[i] = std::max(grown[i], static_cast<uint8_t>(std::min(255.0f, hard[i])));
        moved = {grown.data(), gw, PixelRect{0, 0, gw, gh}, offset.X + content->X0 - m, offset.Y + content->Y0 - m};
    }
    // The moved content blurred reaches passes x r; the frame's pixels
    // within that of it are drawn, each from the mask within that reach of
    // it alone, so the shadow is the same whatever frame it lands in and a
    // far shadow costs its layer, not its distance.
    const int64_t reach = int64_t{blur.Passes} * r;
    const PixelRect& placed = moved.Content;
    PixelRect drawn = PixelRect::Clamped(placed.X0 + moved.Dx - reach, placed.Y0 + moved.Dy - reach,
                                         placed.X1 + moved.Dx + reach, placed.Y1 + moved.Dy + reach, width, height);
    if (within) drawn = drawn.Intersect(*within);
    if (drawn.IsEmpty()) return out;
    // Blocks large enough that their surround of 5r costs little more than
    // themselves, drawn on all cores.
    constexpr int32_t Block = 512;
    const uint32_t rgb = RgbWord(color);
    const auto dw = static_cast<int32_t>(drawn.Width()), dh = static_cast<int32_t>(drawn.Height());
    const int32_t columns = (dw + Block - 1) / Block;
    const int64_t blocks = int64_t{columns} * ((dh + Block - 1) / Block);
    ParallelFor(0, blocks, [&](int64_t first, int64_t last) {
        std::vector<uint8_t> levels;
        for (int64_t b = first; b < last; ++b) {
            const int32_t bx = drawn.X0 + static_cast<int32_t>(b % columns) * Block;
            const int32_t by = drawn.Y0 + static_cast<int32_t>(b / columns) * Block;
            const int32_t bw = std::min(Block, drawn.X1 - bx), bh = std::min(Block, drawn.Y1 - by);
            levels.resize(static_cast<size_t>(bw) * static_cast<size_t>(bh));
            BoxCascade::BlurBlock(moved, r, blur.Passes, bx, by, bw, bh, levels.data(), static_cast<size_t>(bw));
            for (int32_t y = 0; y < bh; ++y) {
                const uint8_t* row = levels.data() + static_cast<size_t>(y) * static_cast<size_t>(bw);
                uint8_t* px = out.data() + 4 * (static_cast<size_t>(bx) + static_cast<size_t>(width) * (by + y));
                if (shaped)
                    for (int32_t x = 0; x < bw; ++x) PutPainted(px + 4 * x, rgb, (*shaped)[row[x]]);
                else
                    for (int32_t x = 0; x < bw; ++x) PutPainted(px + 4 * x, rgb, row[x]);
            }
        }
    });
    return out;
}

int64_t ShadowSupport(float spread, float size) {
    const float s = std::max(Finite(size), 0.0f);
    const float grow = std::clamp(Finite(spread), 0.0f, 100.0f) / 100.0f * s;
    const ShadowBlur blur = ShadowBlurOf(s - grow);
    return (grow > 0.0f ? static_cast<int64_t>(std::ceil(grow)) + 1 : 0) + int64_t{blur.Passes} * blur.Radius;
}

int64_t OuterGlowSupport(float spread, float size, bool precise, bool krita) {
    const GlowSpan span = GlowSpanOf(spread, size, krita);
    // A precise glow fades out size + 1/2 from the shape; a softer one blurs
    // the shape grown by its hard part, which ends g + 1/2 from it.
    if (precise) return static_cast<int64_t>(std::ceil(span.Size)) + 1;
    if (krita) return KritaGlowReach(KritaGlowSpanOf(spread, size, false)) + 1;
    int64_t reach = span.G > 0.0f ? static_cast<int64_t>(std::ceil(span.G)) + 1 : 0;
    if (span.Soft > 0.0f)
        for (const int32_t r : FxHelpers::GetGaussianBoxRadii(3, span.Sigma)) reach += std::max(0, r);
    return reach;
}

std::vector<uint8_t> GenerateInnerShadow(std::span<const uint8_t> alpha, int32_t width, int32_t height,
                                         const Rgba& color, float angle, float distance, float choke, float size,
                                         const ContourCurve* contour) {
    const size_t n = CheckedMask(alpha, width, height);
    const Offset offset = ShadowOffset(angle, distance);
    const ShadowBlur blur = ShadowBlurOf(size);
    const int32_t r = blur.Radius;
    // The layer's outside, moved, on a surface padded beyond the blur's
    // reach: the value at a padded position is 255 minus the alpha its
    // source reads (0 off the layer). A margin wider than the reach would
    // only add more of the same 255s, so a move of any length costs no more
    // memory than the layer.
    const int32_t margin = blur.Passes * r + 2;
    const int32_t pw = width + 2 * margin, ph = height + 2 * margin;
    std::vector<float> q(FxMath::PixelCount(pw, ph));
    FxMath::ForRows(ph, pw, [&](int32_t y) {
        const int64_t sy = static_cast<int64_t>(y) - margin - offset.Y;
        for (int32_t x = 0; x < pw; ++x) {
            const int64_t sx = static_cast<int64_t>(x) - margin - offset.X;
            const bool inside = sx >= 0 && sx < width && sy >= 0 && sy < height;
            q[static_cast<size_t>(x) + static_cast<size_t>(pw) * static_cast<size_t>(y)] =
                255.0f -
                (inside ? alpha[static_cast<size_t>(sx) + static_cast<size_t>(width) * static_cast<size_t>(sy)] : 0.0f);
        }
    });
    if (r > 0) q = FxHelpers::RepeatedBoxBlurF32(std::move(q), pw, ph, r, blur.Passes);
    std::vector<uint8_t> mask = FxHelpers::TruncatedBytes(Crop(q, width, height, margin));
    FxHelpers::ApplySpread(mask, Finite(choke));
    if (const std::optional<std::array<uint8_t, 256>> shaped = ContourBytes(contour))
        for (uint8_t& m : mask) m = (*shaped)[m];
    for (size_t i = 0; i < n; ++i) mask[i] = static_cast<uint8_t>(mask[i] * alpha[i] / 255);
    return Paint(mask, color);
}

std::vector<uint8_t> GenerateGlow(std::span<const uint8_t> alpha, int32_t width, int32_t height, const Rgba& color,
                                  const GlowParams& p) {
    const size_t n = CheckedMask(alpha, width, height);
    GradientPtr gradient;
    if (p.Gradient) gradient = NoiseGradient::ForSampling(*p.Gradient);
    const bool useGradient = gradient && !gradient->ColorStops.empty();
    // Krita draws a gradient glow whose gradient is not opaque throughout by
    // the gradient alone: its opacity at each pixel's place is the glow's
    // strength, and where the softer glow is none it draws the gradient's
    // end, unless that is opaque (measured on squares with gradients of one
    // colour: one fading from 255 to 254 fills the canvas, one ending at 18
    // fills it that faintly, one ending opaque leaves it clear).
    const bool translucent = useGradient && p.KritaGlow && !p.Centre &&
                             std::any_of(gradient->TransparencyStops.begin(), gradient->TransparencyStops.end(),
                                         [](const GradientTransparencyStop& s) { return s.Opacity < 255; });

    const auto [size, g, soft, sigma] = GlowSpanOf(p.Spread, p.Size, p.KritaGlow);

    std::vector<float> o;
    std::optional<std::vector<float>> position;
    const bool krita = p.KritaGlow && !p.Precise;
    const KritaGlowSpan kritaSpan = krita ? KritaGlowSpanOf(p.Spread, p.Size, p.Inner) : KritaGlowSpan{};
    if (p.Inner) {
        const int64_t reach =
            krita ? KritaGlowReach(kritaSpan) : static_cast<int64_t>(std::ceil(std::max(3.0f * sigma, g)));
        const int32_t margin = static_cast<int32_t>(reach) + 2;
        const int32_t pw = width + 2 * margin, ph = height + 2 * margin;
        const std::vector<uint8_t> padded = PadMask(alpha, width, height, margin);
        if (p.Precise) {
            const float fw = std::max(0.001f, 1.0f + size - g);
            const std::vector<float> d = Crop(Roots(Edt::EdtInside(padded, pw, ph)), width, height, margin);
            o.resize(n);
            for (size_t i = 0; i < n; ++i) {
                const float pos = d[i] + 0.5f;
                o[i] = 255.0f * (pos <= g ? 1.0f : std::clamp(0.5f * (1.0f - (pos - g) / fw), 0.0f, 1.0f));
            }
        } else {
            std::vector<float> q;
            if (g > 0.0f && !krita) {
                q = HardPart(Roots(Edt::EdtInside(padded, pw, ph)), g);
            } else {
                q.resize(padded.size());
                for (size_t i = 0; i < q.size(); ++i) q[i] = 255.0f - padded[i];
            }
            if (krita)
                q = KritaGlowOf(std::move(q), pw, ph, kritaSpan);
            else if (soft > 0.0f)
                q = FxHelpers::GaussianBoxBlurF32(q, pw, ph, 3, sigma);
            o = Crop(q, width, height, margin);
            if (useGradient && p.KritaGlow) {
                // Krita runs an inner glow's gradient as an outer glow's: the
                // position follows the softer glow, and so does the strength
                // until the glow has all but faded (over the whole layer from
                // the centre).
                position = std::move(o);
                o = p.Centre || translucent ? std::vector<float>(n, 255.0f) : KritaInnerHeldGlowStrength(*position);
            }
        }
    } else {
        std::optional<std::vector<float>> distances;
        auto outside = [&]() -> const std::vector<float>& {
            if (!distances) distances = Roots(Edt::EdtOutside(alpha, width, height));
            return *distances;
        };
        if (p.Precise) {
            const float fw = std::max(0.001f, 1.0f + size - g);
            const std::vector<float>& d = outside();
            o.resize(n);
            for (size_t i = 0; i < n; ++i) {
                const float pos = d[i] + 0.5f;
                o[i] = 255.0f * (pos <= g ? 1.0f : std::clamp(0.5f * (1.0f - (pos - g) / fw), 0.0f, 1.0f));
            }
        } else {
            // The softer glow: the hard part (or the layer itself) blurred.
            auto softer = [&, g = g, soft = soft, sigma = sigma] {
                if (krita) return KritaGlowOf(FxHelpers::ToFloats(alpha.first(n)), width, height, kritaSpan);
                std::vector<float> map = g > 0.0f ? HardPart(outside(), g) : FxHelpers::ToFloats(alpha.first(n));
                if (soft > 0.0f) {
                    std::vector<float> blurred = FxHelpers::GaussianBoxBlurF32(map, width, height, 3, sigma);
                    ScratchBuffers::Keep(std::move(map));
                    map = std::move(blurred);
                }
                return map;
            };
            if (useGradient && p.KritaGlow) {
                // Krita's strength follows the softer glow too, full until
                // it has all but faded (a square's glow rounds its corners
                // in, short of the size there), and the position follows it
                // where it lies.
                position = softer();
                o = translucent ? std::vector<float>(n, 255.0f) : KritaOuterHeldGlowStrength(*position, p.Range);
            } else if (useGradient) {
                // The position in the gradient follows the softer glow.
                o = HeldGlowStrength(outside(), size, g, width, height);
                position = soft > 0.0f ? TowardsUpperLeft(softer(), width, height) : softer();
            } else {
                o = softer();
            }
        }
    }

    // A gradient glow's strength holds out to its size: only a glow of one
    // colour (and the position in an inner glow's gradient) starts over past
    // its range. A Krita file's outer gradient glow took its range in its
    // strength already.
    const bool rangedStrength = !(p.KritaGlow && useGradient && !p.Inner && position);
    // Krita draws a glow by no contour, whatever its file holds (a glow of
    // one colour or of a gradient through a steep or an inverted contour
    // drew as through none).
    const ContourCurve* contour = p.KritaGlow ? nullptr : p.Contour;
    ShapeByRange(o, rangedStrength ? p.Range : 100.0f, contour, p.KritaGlow && !useGradient);
    if (position) ShapeByRange(*position, p.Range, contour, p.KritaGlow && (p.Inner || translucent));
    if (p.Inner && p.Centre)
        for (float& v : position ? *position : o) v = 255.0f - v;
    if (p.Inner)
        for (size_t i = 0; i < n; ++i) o[i] = o[i] * static_cast<float>(alpha[i]) / 255.0f;

    std::vector<uint8_t> out = ScratchBuffers::Bytes(n * 4);
    auto put = [&](size_t i, const Rgba& c, uint8_t strength) {
        if (strength == 0) return;
        out[4 * i] = c[0];
        out[4 * i + 1] = c[1];
        out[4 * i + 2] = c[2];
        out[4 * i + 3] = strength;
    };
    if (p.Inner && useGradient && !position) {
        // The gradient runs from the edge to the deepest point of the layer;
        // beyond the surface lies clear, so content that reaches its side has
        // an edge there too.
        const std::vector<float> e =
            Crop(Roots(Edt::EdtInside(PadMask(alpha, width, height, 1), width + 2, height + 2)), width, height, 1);
        float deepest = 0;
        for (float v : e) deepest = std::max(deepest, v);
        if (!(deepest > 0.0f)) deepest = 1.0f;
        for (size_t i = 0; i < n; ++i) {
            if (alpha[i] == 0) continue;
            const float t = std::clamp(e[i] / deepest, 0.0f, 1.0f);
            const float pos = p.Reverse ? 1.0f - t : t;
            put(i, SampleGradient(*gradient, pos),
                static_cast<uint8_t>((alpha[i] * SampleGradientTransparency(*gradient, pos) + 127) / 255));
        }
        return out;
    }
    const uint32_t rgb = RgbWord(color);
    // Drawing by the gradient alone, Krita's softer glow is none sooner than
    // the Gaussian it follows (an outer glow of size 12 reaches 8 pixels out
    // where that Gaussian is 7 levels strong and not 9 where it is 4, an
    // inner glow where it is 4 and not where it is 2, after the range), and
    // it places an outer glow's pixels 3 levels (after the range) further
    // along the gradient than that Gaussian does (measured on squares at
    // sizes 12 and 30, ranges 25 to 100; its inner glow's lie within a level
    // or two).
    const float none = p.Inner ? 2.5f : 5.0f;
    const float nearer = translucent && !p.Inner ? 3.0f : 0.0f;
    FxMath::ForPixels(n, width, p.Within, [&](size_t begin, size_t end) {
        if (!useGradient) {
            for (size_t i = begin; i < end; ++i)
                PutPainted(out.data() + 4 * i, rgb, ClampToByte(std::clamp(o[i], 0.0f, 255.0f)));
            return;
        }
        for (size_t i = begin; i < end; ++i) {
            const uint8_t m = ClampToByte(std::clamp(o[i], 0.0f, 255.0f));
            if (m == 0) continue;
            // Krita places the pixels of a glow it draws by the gradient alone
            // in whole levels of its softer glow.
            const float raw = position ? (*position)[i] : o[i];
            const float v = translucent ? std::round(raw) : raw;
            const float q = std::clamp((v - nearer) / 255.0f, 0.0f, 1.0f);
            const bool beyond = translucent && v < none;
            const float pos = beyond ? 1.0f : p.Reverse ? q : 1.0f - q;
            const uint8_t t = SampleGradientTransparency(*gradient, pos);
            if (beyond && t == 255) continue;
            put(i, SampleGradient(*gradient, pos), static_cast<uint8_t>((m * t + 127) / 255));
        }
    });
    ScratchBuffers::Keep(std::move(o));
    if (position) ScratchBuffers::Keep(std::move(*position));
    return out;
}

}  // namespace zamo::EffectGenerators
