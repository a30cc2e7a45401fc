/*
 * Replaces a source colour by a target colour while keeping each pixel's shading, with the
 * comparing and mixing done in Oklab. A flood does this in one pass over an image; a stroke does
 * it dab by dab along the pointer's path. Both multiply a colour-match coverage by the mask and
 * the opacity, and end in the same pixel-writing step. A stroke keeps its untouched base, its
 * working pixels and a coverage byte per pixel: dabs compute from the base and write only where
 * they reach further than before, so overlapping dabs do not recolour a result again. Its later
 * gestures can go on with the same buffers as long as the layer, mask, colours and settings still
 * match.
 */
#include "engine/RecolorOps.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>

#include "core/Numerics.h"

namespace zamo {

namespace {

// The smallest positive float, so comparing against it is in effect a test for above zero. Written
// as !(x > kEpsilon), the test also turns away NaN.
constexpr float kEpsilon = std::numeric_limits<float>::denorm_min();

// SrgbToLinear of every byte: the formula evaluated once per value.
const std::array<float, 256>& LinearTable() {
    static const std::array<float, 256> table = [] {
        std::array<float, 256> t{};
        for (int i = 0; i < 256; ++i) {
            const float c = static_cast<float>(i) / 255.0f;
            t[static_cast<size_t>(i)] = c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
        }
        return t;
    }();
    return table;
}

// Eases 0 to 1 with flat ends: 0.25 gives 0.15625 and 0.5 gives 0.5. The input must already lie in
// 0 to 1.
float Smoothstep01(float t) { return t * t * (3.0f - 2.0f * t); }

Oklab LabOf(const uint8_t* rgb) { return RecolorOps::RgbToOklab(std::span<const uint8_t>(rgb, 3)); }

// No mask means fully selected, while a cell past the end of a given mask counts as unselected.
float MaskFactor(const std::optional<std::span<const uint8_t>>& mask, size_t cell) {
    if (!mask) return 1.0f;
    return cell < mask->size() ? ByteToUnit((*mask)[cell]) : 0.0f;
}

// The recoloured pixel at strength w (the last step of a dab and a flood).
void WriteRecolored(const uint8_t* base, uint8_t* out, const Oklab& pixel, const Oklab& source, const Oklab& target,
                    const Rgba& targetRgba, float w, bool preserveAlpha) {
    // The full recolouring is worked out first and then mixed with the original pixel by w, so a
    // weak strength shifts the colour only part of the way.
    const Oklab mixed = RecolorOps::MixOklab(pixel, RecolorOps::TransferTonality(pixel, source, target), w);
    const auto rgb = RecolorOps::OklabToRgb(mixed.L, mixed.A, mixed.B);
    out[0] = rgb[0];
    out[1] = rgb[1];
    out[2] = rgb[2];
    // Without preserveAlpha the alpha moves towards the target's by the same strength: base 100,
    // target 200 and w 0.5 give 150.
    out[3] = preserveAlpha ? base[3] : RecolorOps::LerpU8(base[3], targetRgba[3], w);
}

}  // namespace

namespace RecolorOps {

float SrgbToLinear(uint8_t v) { return LinearTable()[v]; }

// The clamp comes first because the power of a negative number would be NaN. Linear 0.5 becomes
// about 0.735, which is byte 188.
uint8_t LinearToSrgb(float x) {
    x = Clamp01(x);
    const float s = x <= 0.0031308f ? 12.92f * x : 1.055f * std::pow(x, 1.0f / 2.4f) - 0.055f;
    return RoundToByte(255.0f * s);
}

// Reads the first three bytes, so the span needs at least three; an RGBA array may be passed and
// its alpha is ignored.
Oklab RgbToOklab(std::span<const uint8_t> rgb) {
    const float r = SrgbToLinear(rgb[0]), g = SrgbToLinear(rgb[1]), b = SrgbToLinear(rgb[2]);
    const float l = std::cbrt(0.4122214708f * r + 0.5363325363f * g + 0.0514459929f * b);
    const float m = std::cbrt(0.2119034982f * r + 0.6806995451f * g + 0.1073969566f * b);
    const float s = std::cbrt(0.0883024619f * r + 0.2817188376f * g + 0.6299787005f * b);
    return {0.2104542553f * l + 0.7936177850f * m - 0.0040720468f * s,
            1.9779984951f * l - 2.4285922050f * m + 0.4505937099f * s,
            0.0259040371f * l + 0.7827717662f * m - 0.8086757660f * s};
}

// The way back from RgbToOklab. The results are not clamped: values below 0 or above 1 are how
// FitOklabGamut sees that a colour cannot be shown.
std::array<float, 3> OklabToLinearRgb(float L, float a, float b) {
    const float l = L + 0.3963377774f * a + 0.2158037573f * b;
    const float m = L - 0.1055613458f * a - 0.0638541728f * b;
    const float s = L - 0.0894841775f * a - 1.2914855480f * b;
    const float l3 = l * l * l, m3 = m * m * m, s3 = s * s * s;
    return {4.0767416621f * l3 - 3.3077115913f * m3 + 0.2309699292f * s3,
            -1.2684380046f * l3 + 2.6097574011f * m3 - 0.3413193965f * s3,
            -0.0041960863f * l3 - 0.7034186147f * m3 + 1.7076147010f * s3};
}

// The small margin lets colours on the edge, such as pure white, pass despite rounding. NaN and
// infinity are out of gamut.
bool LinearRgbIsInGamut(float r, float g, float b) {
    const auto ok = [](float v) { return std::isfinite(v) && v >= -0.00001f && v <= 1.00001f; };
    return ok(r) && ok(g) && ok(b);
}

// A displayable colour comes back unchanged. Otherwise the lightness is clamped and the chroma
// reduced at constant hue until the colour fits, so the hue does not shift as it would by clipping
// the channels.
Oklab FitOklabGamut(float L, float a, float b) {
    const auto inGamut = [](float l, float x, float y) {
        const auto rgb = OklabToLinearRgb(l, x, y);
        return LinearRgbIsInGamut(rgb[0], rgb[1], rgb[2]);
    };
    if (inGamut(L, a, b)) return {L, a, b};
    const float c = std::sqrt(a * a + b * b);
    const float l = Clamp01(L);
    // A colour without measurable chroma becomes a grey here, which also keeps the divisions by c
    // below from dividing by zero.
    if (!(c > kEpsilon)) return {l, 0, 0};
    float low = 0, high = c;
    // Bisection on the chroma: low is a value that fits and high one taken not to. Fourteen
    // halvings narrow the gap to c / 16384, and returning low keeps the result on the side that
    // fits.
    for (int i = 0; i < 14; ++i) {
        const float mid = (low + high) / 2;
        if (inGamut(l, a / c * mid, b / c * mid))
            low = mid;
        else
            high = mid;
    }
    return {l, a / c * low, b / c * low};
}

std::array<uint8_t, 3> OklabToRgb(float L, float a, float b) {
    const Oklab fitted = FitOklabGamut(L, a, b);
    const auto rgb = OklabToLinearRgb(fitted.L, fitted.A, fitted.B);
    return {LinearToSrgb(rgb[0]), LinearToSrgb(rgb[1]), LinearToSrgb(rgb[2])};
}

float OklabDistance(const Oklab& p, const Oklab& q) {
    const float dl = p.L - q.L, da = p.A - q.A, db = p.B - q.B;
    return std::sqrt(dl * dl + da * da + db * db);
}

// A distance that forgives shading but not a change of hue. The difference is split into a part
// along the reference's hue direction and a part across it, weighted 0.35 and 1.8, with lightness
// at 0.2. For reference a 0.1, b 0 and equal lightness, a pixel at a 0.2, b 0 is 0.035 away, but
// one at a 0.1, b 0.1 is 0.18 away.
float OklabMatchDistance(const Oklab& pixel, const Oklab& ref) {
    const float dL = (pixel.L - ref.L) * 0.2f;
    const float cr = std::sqrt(ref.A * ref.A + ref.B * ref.B);
    float u, v;
    // A nearly grey reference has no dependable hue direction, so the plain a and b differences
    // take the two places.
    if (cr <= 0.015f) {
        u = pixel.A - ref.A;
        v = pixel.B - ref.B;
    } else {
        const float nA = ref.A / cr, nB = ref.B / cr;
        const float da = pixel.A - ref.A, db = pixel.B - ref.B;
        u = da * nA + db * nB;
        // Rounding can push the difference slightly below zero, and the square root would then
        // give NaN.
        v = std::sqrt(std::max(0.0f, da * da + db * db - u * u));
        const float p = pixel.A * nA + pixel.B * nB;
        // A negative p means that the pixel lies on the opposite side of grey, towards the
        // complementary hue. The penalty is needed because such a pixel can have no sideways part
        // at all: a -0.1 against a 0.1 rises from 0.07 to about 0.455.
        if (p < 0) v += -2.5f * p;
    }
    const float su = 0.35f * u, sv = 1.8f * v;
    return std::sqrt(dL * dL + su * su + sv * sv);
}

// Coverage is 1 up to softness * tolerance, 0 from the tolerance on, and eased in between. A
// larger softness value therefore gives a harder edge. Tolerance 0.2 and softness 0.5 give 1 up to
// 0.1 and 0.5 at distance 0.15.
float ToleranceCoverage(float d, float tolerance, float softness) {
    const float s = Clamp01(softness);
    // The floor lets an exact match count even with tolerance 0.
    const float t = std::max(tolerance, 0.001f);
    const float inner = s * t;
    if (d <= inner) return 1;
    if (d >= t) return 0;
    if (t - inner <= kEpsilon) return 1;
    const float k = Smoothstep01((d - inner) / (t - inner));
    if (k < 0) return 1;
    return 1.0f - std::min(k, 1.0f);
}

// Here r is the distance as a share of the brush radius. Hardness 0.5 gives full weight up to half
// the radius and 0.5 at r 0.75; hardness 1 gives full weight over the whole disc.
float RadialFalloff(float r, float hardness) {
    r = Clamp01(r);
    const float h = Clamp01(hardness);
    if (h >= r) return 1;
    if (h >= 1) return 0;
    const float k = Clamp01(Smoothstep01((r - h) / (1.0f - h)));
    return 1.0f - k;
}

Oklab MixOklab(const Oklab& p, const Oklab& q, float t) {
    t = Clamp01(t);
    return {p.L + (q.L - p.L) * t, p.A + (q.A - p.A) * t, p.B + (q.B - p.B) * t};
}

uint8_t LerpU8(uint8_t a, uint8_t b, float t) {
    t = Clamp01(t);
    return RoundToByte(static_cast<float>(a) + t * (static_cast<float>(b) - static_cast<float>(a)));
}

// Lightness keeps the pixel's offset from the source, stretched by 1.245 and set on the target's
// lightness: pixel 0.6, source 0.5 and target 0.4 give 0.5245. Hue comes from the target alone,
// and chroma from the target scaled by how vivid the pixel is beside the source.
Oklab TransferTonality(const Oklab& p, const Oklab& s, const Oklab& t) {
    const float ls = std::clamp(s.L, 0.02f, 0.98f);
    const float L = Clamp01((p.L - ls) * 1.245f + t.L);
    const float cs = std::sqrt(s.A * s.A + s.B * s.B);
    // Under a nearly grey source the ratio would blow up, so it is set to 1; otherwise it stays
    // within 0.5 to 2.
    const float ratio = cs > 0.015f ? std::clamp(std::sqrt(p.A * p.A + p.B * p.B) / cs, 0.5f, 2.0f) : 1.0f;
    const float ct = std::sqrt(t.A * t.A + t.B * t.B);
    const float c = std::clamp(ratio * ct * 1.25f, 0.0f, 0.4f);
    // A target without hue gives a grey result and avoids dividing by a chroma near zero.
    const float a = ct > 0.001f ? t.A / ct * c : 0.0f;
    const float b = ct > 0.001f ? t.B / ct * c : 0.0f;
    return FitOklabGamut(L, a, b);
}

// Gives an odd side from 1 to 31, so that the square has a centre pixel: 0 becomes 1, 4 becomes 5
// and 32 becomes 31.
uint32_t NormalizeSampleSize(uint32_t n) {
    if (n == 0) return 1;
    if (n >= 32) return 31;
    return n % 2 == 1 ? n : n + 1;
}

std::optional<RecolorSource> SampleSource(std::span<const uint8_t> pixels, uint32_t width, uint32_t height, uint32_t x,
                                          uint32_t y, uint32_t sampleSize) {
    if (width == 0 || height == 0 || x >= width || y >= height ||
        pixels.size() != static_cast<size_t>(width) * height * 4)
        return std::nullopt;
    // The reach on each side of the centre: a size of 5 gives 2. The square is cut at the image's
    // edges, so a corner sample averages fewer pixels.
    const uint32_t h = NormalizeSampleSize(sampleSize) / 2;
    // The comparison comes before the subtraction because the unsigned values would wrap below
    // zero.
    const uint32_t x0 = x >= h ? x - h : 0, y0 = y >= h ? y - h : 0;
    const uint32_t x1 = std::min(x + h, width - 1), y1 = std::min(y + h, height - 1);
    uint64_t sum[4] = {0, 0, 0, 0};
    uint32_t count = 0;
    for (uint32_t j = y0; j <= y1; ++j)
        for (uint32_t i = x0; i <= x1; ++i) {
            const uint8_t* p = pixels.data() + (static_cast<size_t>(j) * width + i) * 4;
            // Fully transparent pixels are left out, so that their hidden colour does not tint the
            // average. If all of them are transparent there is no source.
            if (p[3] == 0) continue;
            for (int k = 0; k < 4; ++k) sum[k] += p[k];
            ++count;
        }
    if (count == 0) return std::nullopt;
    RecolorSource source;
    for (int k = 0; k < 4; ++k) source.Rgba[static_cast<size_t>(k)] = RoundToByte(static_cast<double>(sum[k]) / count);
    source.Lab = RgbToOklab(source.Rgba);
    return source;
}

// Paints one round dab. Coverage holds the highest brush weight, mask included, that has
// recoloured each pixel so far, and a pixel is computed again only for a higher one. Returns
// whether a working byte changed, and widens changedRect to hold the changed pixels.
bool ApplyRecolorDab(const DabTarget& d, float cx, float cy, float radius, float hardness, float tolerance,
                     float opacity, std::optional<PixelRect>* changedRect) {
    hardness = Clamp01(hardness);
    opacity = Clamp01(opacity);
    const float r = std::max(radius, 1.0f);
    const int64_t w = d.Width, h = d.Height;
    // The bounds are saturated and then cut to the image, so a dab far outside leaves an empty
    // loop.
    const int64_t x0 = std::max<int64_t>(0, SaturateToInt64(std::floor(cx - r)));
    const int64_t x1 = std::min<int64_t>(w - 1, SaturateToInt64(std::ceil(cx + r)));
    const int64_t y0 = std::max<int64_t>(0, SaturateToInt64(std::floor(cy - r)));
    const int64_t y1 = std::min<int64_t>(h - 1, SaturateToInt64(std::ceil(cy + r)));
    bool changed = false;
    for (int64_t y = y0; y <= y1; ++y) {
        for (int64_t x = x0; x <= x1; ++x) {
            // Distances are taken from pixel centres: a dab at 10.5 is exactly centred on pixel
            // 10.
            const float ex = static_cast<float>(x) + 0.5f - cx, ey = static_cast<float>(y) + 0.5f - cy;
            const float dist2 = ex * ex + ey * ey;
            if (dist2 > r * r) continue;
            const auto cell = static_cast<size_t>(y * w + x);
            const uint8_t reached = d.Coverage[cell];
            if (d.CompletePartial && reached >= 248) continue;
            float f = RadialFalloff(std::sqrt(dist2) / r, hardness);
            const float m = MaskFactor(d.Mask, cell);
            if (!(m > 0)) continue;
            // With CompletePartial a pixel that an earlier dab reached only partly is finished at
            // full brush weight, and from 248 on it counts as done.
            if (d.CompletePartial && reached > 0) f = 1;
            // Neither tolerance nor opacity enters this value. If 128 is stored, a dab worth 100
            // is skipped, and one worth 200 recolours the pixel from the base at the greater
            // weight.
            const uint8_t n = RoundToByte(f * m * 255.0f);
            if (reached >= n) continue;
            const uint8_t* base = d.Base.data() + cell * 4;
            if (base[3] == 0) continue;
            const Oklab pixel = LabOf(base);
            // Hardness serves twice: for the brush edge and for the edge of the colour match.
            const float strength =
                f * m * ToleranceCoverage(OklabMatchDistance(pixel, d.Source), tolerance, hardness) * opacity;
            if (!(strength > kEpsilon)) continue;
            // Recorded only after the strength test, so a pixel whose colour did not match stays
            // open for a later dab.
            d.Coverage[cell] = n;
            uint8_t out[4];
            WriteRecolored(base, out, pixel, d.Source, d.Target, d.TargetRgba, strength, d.PreserveAlpha);
            uint8_t* work = d.Working.data() + cell * 4;
            if (!std::equal(out, out + 4, work)) {
                std::copy(out, out + 4, work);
                changed = true;
                if (changedRect) {
                    const auto px = static_cast<int32_t>(x), py = static_cast<int32_t>(y);
                    // Exclusive ends, so a single pixel is a box one wide and one high.
                    const PixelRect one{px, py, px + 1, py + 1};
                    *changedRect =
                        *changedRect
                            ? PixelRect{std::min((*changedRect)->X0, one.X0), std::min((*changedRect)->Y0, one.Y0),
                                        std::max((*changedRect)->X1, one.X1), std::max((*changedRect)->Y1, one.Y1)}
                            : one;
                }
            }
        }
    }
    return changed;
}

// Recolours either the connected area around the start pixel or each matching pixel of the image.
// The input is left alone; there is no result for a bad size or start, for a missing source, or
// when no byte would change.
std::optional<std::vector<uint8_t>> FloodRecolor(std::span<const uint8_t> pixels,
                                                 std::optional<std::span<const uint8_t>> mask, uint32_t width,
                                                 uint32_t height, uint32_t x, uint32_t y, float hardness,
                                                 float tolerance, float opacity, uint32_t sampleSize,
                                                 const std::optional<RecolorSource>& given, const Rgba& target,
                                                 bool preserveAlpha, bool contiguous) {
    if (width == 0 || height == 0 || x >= width || y >= height ||
        pixels.size() != static_cast<size_t>(width) * height * 4)
        return std::nullopt;
    // A given source takes precedence; the pixels around the start are sampled only without one.
    const std::optional<RecolorSource> source = given ? given : SampleSource(pixels, width, height, x, y, sampleSize);
    if (!source) return std::nullopt;
    opacity = Clamp01(opacity);
    const size_t area = static_cast<size_t>(width) * height;
    std::vector<float> strength(area, 0.0f);
    std::vector<Oklab> labs(area);
    // Marks which Oklab values are already worked out, so each pixel is converted at most once,
    // and pixels that are never asked for cost nothing.
    std::vector<uint8_t> known(area, 0);
    const auto lab = [&](size_t cell) -> const Oklab& {
        if (!known[cell]) {
            labs[cell] = LabOf(pixels.data() + cell * 4);
            known[cell] = 1;
        }
        return labs[cell];
    };
    const auto coverageOf = [&](size_t cell) {
        return ToleranceCoverage(OklabMatchDistance(lab(cell), source->Lab), tolerance, hardness);
    };
    if (contiguous) {
        // The least coverage that lets the fill go on. Hardness 0 asks for 0.12, and from about
        // 0.33 upwards the floor of 0.08 holds.
        const float threshold = std::max(0.08f, (1.0f - hardness) * 0.12f);
        std::vector<uint8_t> visited(area, 0);
        std::deque<size_t> queue{static_cast<size_t>(y) * width + x};
        // Cells are marked when first seen, not when taken out, which keeps a cell from entering
        // the queue twice.
        visited[queue.front()] = 1;
        while (!queue.empty()) {
            const size_t cell = queue.front();
            queue.pop_front();
            const float m = MaskFactor(mask, cell);
            // An unselected or fully transparent pixel is neither painted nor spread from, so it
            // acts as a wall.
            if (!(m > 0) || pixels[cell * 4 + 3] == 0) continue;
            const float c = coverageOf(cell);
            const float s = c * m * opacity;
            // The threshold looks at the coverage without mask and opacity, so a faint opacity
            // paints weakly but does not shrink the filled area.
            if (c < threshold || !(s > kEpsilon)) continue;
            strength[cell] = s;
            const uint32_t cx = static_cast<uint32_t>(cell % width), cy = static_cast<uint32_t>(cell / width);
            const auto visit = [&](bool inside, size_t next) {
                // The border test must come first: past an edge, next may wrap or lie outside the
                // array, or name a pixel in the neighbouring row.
                if (!inside || visited[next]) return;
                visited[next] = 1;
                // Besides matching the source, neighbours must be close to each other, so the fill
                // stops at a sharp colour step.
                if (OklabDistance(lab(cell), lab(next)) <= 0.28f) queue.push_back(next);
            };
            visit(cx > 0, cell - 1);
            visit(cx + 1 < width, cell + 1);
            visit(cy > 0, cell - width);
            visit(cy + 1 < height, cell + width);
        }
    } else {
        // Each pixel is judged by itself here and no threshold applies, so even a faint match is
        // recoloured a little.
        for (size_t cell = 0; cell < area; ++cell) {
            const float m = MaskFactor(mask, cell);
            if (!(m > 0) || pixels[cell * 4 + 3] == 0) continue;
            const float s = coverageOf(cell) * m * opacity;
            if (s > kEpsilon) strength[cell] = s;
        }
    }
    std::vector<uint8_t> result(pixels.begin(), pixels.end());
    const Oklab targetLab = RgbToOklab(target);
    bool changed = false;
    for (size_t cell = 0; cell < area; ++cell) {
        if (!(strength[cell] > 0)) continue;
        uint8_t out[4];
        WriteRecolored(pixels.data() + cell * 4, out, lab(cell), source->Lab, targetLab, target, strength[cell],
                       preserveAlpha);
        uint8_t* p = result.data() + cell * 4;
        if (!std::equal(out, out + 4, p)) {
            std::copy(out, out + 4, p);
            changed = true;
        }
    }
    if (!changed) return std::nullopt;
    return result;
}

}  // namespace RecolorOps

// ---- Strokes ----

bool operator==(const RecolorStroke::RecolorSessionConfig& a, const RecolorStroke::RecolorSessionConfig& b) {
    return NanEquals(a.Hardness, b.Hardness) && NanEquals(a.Tolerance, b.Tolerance) &&
           NanEquals(a.Opacity, b.Opacity) && a.PreserveAlpha == b.PreserveAlpha &&
           a.CompletePartial == b.CompletePartial;
}

// Starts a stroke from its own copy of the pixels. There is no stroke for an empty or mismatched
// image, for a mask that is not one byte per pixel, or when no source can be sampled at the start
// point.
std::optional<RecolorStroke> RecolorStroke::Create(std::vector<uint8_t> basePixels,
                                                   std::optional<std::vector<uint8_t>> mask, uint32_t width,
                                                   uint32_t height, uint32_t sampleSize, const Rgba& target, float x,
                                                   float y, const std::optional<RecolorSource>& source) {
    const size_t area = static_cast<size_t>(width) * height;
    if (width == 0 || height == 0 || basePixels.size() != area * 4 || (mask && mask->size() != area))
        return std::nullopt;
    std::optional<RecolorSource> effective = source;
    if (!effective) {
        // Negative and NaN coordinates become 0; a point past the right or lower edge makes the
        // sampling fail.
        const auto at = [](float v) { return v > 0 ? SaturateToUInt32(std::trunc(v)) : 0u; };
        effective = RecolorOps::SampleSource(basePixels, width, height, at(x), at(y), sampleSize);
        if (!effective) return std::nullopt;
    }
    RecolorStroke stroke;
    stroke.width_ = width;
    stroke.height_ = height;
    // The copy must be made before the next line moves basePixels away.
    stroke.working_ = basePixels;
    stroke.base_ = std::move(basePixels);
    stroke.coverage_.assign(area, 0);
    stroke.mask_ = std::move(mask);
    stroke.target_ = target;
    stroke.targetLab_ = RecolorOps::RgbToOklab(target);
    stroke.sourceLab_ = effective->Lab;
    // The first ApplyTo at this same point then has no distance to cover and paints one dab.
    stroke.lastX_ = x;
    stroke.lastY_ = y;
    return stroke;
}

void RecolorStroke::StoreSettings(float hardness, float tolerance, float opacity, bool preserveAlpha,
                                  bool completePartial) {
    settings_ = RecolorSessionConfig{hardness, tolerance, opacity, preserveAlpha, completePartial};
}

// Paints from the last position to the new one, so a fast pointer leaves no gaps. A call for an
// image of another size is ignored.
void RecolorStroke::ApplyTo(uint32_t width, uint32_t height, bool preserveAlpha, bool completePartial, float x, float y,
                            float radius, float hardness, float tolerance, float opacity) {
    if (width != width_ || height != height_) return;
    StoreSettings(hardness, tolerance, opacity, preserveAlpha, completePartial);
    const RecolorOps::DabTarget dab{
        working_, base_,         coverage_,      mask_ ? std::optional<std::span<const uint8_t>>(*mask_) : std::nullopt,
        width_,   height_,       sourceLab_,     targetLab_,
        target_,  preserveAlpha, completePartial};
    const float dx = x - lastX_, dy = y - lastY_;
    // Dabs lie at most a quarter of the radius apart, but not closer than one pixel needs: radius
    // 20 over a distance of 30 gives a spacing of 5, 6 steps and 7 dabs, both ends included.
    const float steps = std::ceil(std::sqrt(dx * dx + dy * dy) / std::max(1.0f, radius * 0.25f));
    // Short moves end here, and so does a NaN distance, which must not reach the integer
    // conversion below.
    if (!(steps > 1)) {
        changed_ |= RecolorOps::ApplyRecolorDab(dab, x, y, radius, hardness, tolerance, opacity, &changedRect_);
    } else {
        // The cap bounds the number of dabs for an extreme jump.
        const auto n = static_cast<int64_t>(std::min(steps, 1.0e7f));
        for (int64_t i = 0; i <= n; ++i) {
            const float t = static_cast<float>(i) / static_cast<float>(n);
            changed_ |= RecolorOps::ApplyRecolorDab(dab, lastX_ + t * dx, lastY_ + t * dy, radius, hardness, tolerance,
                                                    opacity, &changedRect_);
        }
    }
    lastX_ = x;
    lastY_ = y;
}

// Moves the starting point without painting, so no line joins the end of the last gesture to the
// new one. Coverage and base stay, so the gestures of a session behave as one stroke.
void RecolorStroke::BeginGesture(float x, float y) {
    lastX_ = x;
    lastY_ = y;
    changed_ = false;
}

// Two missing masks are equal, a missing and a given one are not, and two given ones must agree in
// length and in every byte.
bool RecolorStroke::SelectionEquals(std::optional<std::span<const uint8_t>> mask) const {
    if (!mask_ || !mask) return !mask_ && !mask;
    return std::equal(mask_->begin(), mask_->end(), mask->begin(), mask->end());
}

// The layer must still hold exactly the stroke's working pixels: after any other edit the base and
// coverage would no longer describe it. Settings exist only once ApplyTo or
// ContinueSessionExtended has stored them, so a stroke that has done neither cannot be continued.
bool RecolorStroke::CanContinueExtended(std::span<const uint8_t> layerPixels,
                                        std::optional<std::span<const uint8_t>> mask, uint32_t width, uint32_t height,
                                        const Rgba& target, float hardness, float tolerance, float opacity,
                                        const RecolorSource& source, bool preserveAlpha, bool completePartial) const {
    return working_.size() == static_cast<size_t>(width) * height * 4 &&
           std::equal(working_.begin(), working_.end(), layerPixels.begin(), layerPixels.end()) &&
           SelectionEquals(mask) && RecolorOps::OklabDistance(sourceLab_, source.Lab) <= kEpsilon &&
           target == target_ && settings_ &&
           *settings_ == RecolorSessionConfig{hardness, tolerance, opacity, preserveAlpha, completePartial};
}

// Takes over the colours and settings but keeps the base, working pixels and coverage. It checks
// nothing itself; CanContinueExtended holds the conditions under which those buffers still fit.
void RecolorStroke::ContinueSessionExtended(const Rgba& target, bool preserveAlpha, bool completePartial, float x,
                                            float y, float hardness, float tolerance, float opacity,
                                            const RecolorSource& source) {
    sourceLab_ = source.Lab;
    target_ = target;
    targetLab_ = RecolorOps::RgbToOklab(target);
    StoreSettings(hardness, tolerance, opacity, preserveAlpha, completePartial);
    BeginGesture(x, y);
}

}  // namespace zamo
