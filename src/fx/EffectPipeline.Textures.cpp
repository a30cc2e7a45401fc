/*
 * Fills an alpha mask with a tiled pattern, or turns a texture's slopes into separate highlight
 * and shadow rasters. Both generators check the mask, walk it pixel by pixel, leave pixels of zero
 * alpha clear and map the others back into tile coordinates, which wrap at the tile's edges. The
 * pattern is filtered between four texels; the relief takes single texels through SampleTexture
 * and compares neighbours. Without a usable source the pattern falls back to grey and the relief
 * to sine waves phased by a hash of the texture key. Nothing is kept between calls.
 */
#include <algorithm>
#include <cmath>

#include "core/Errors.h"
#include "core/Unicode.h"
#include "fx/EffectPipeline.h"
#include "fx/GeneratorSupport.h"

namespace zamo::EffectPipeline {
namespace {

using namespace GeneratorSupport;

// The second modulo brings negative positions into 0..m-1, where % alone would keep their sign:
// Wrap(-1, 8) is 7. m must be positive.
int64_t Wrap(int64_t v, int64_t m) { return ((v % m) + m) % m; }

int64_t CheckedFloor(float v) {
    // The negated test also catches NaN, which fails both comparisons. The bound is exclusive
    // because a float cannot hold 2147483647.
    const float f = std::floor(v);
    if (!(f >= -2147483648.0f && f < 2147483648.0f)) throw OverflowError();
    return static_cast<int64_t>(f);
}

// FNV-1a over the key's UTF-16 code units, as 0..1.
float TextureSeed(std::string_view key) {
    uint32_t h = 2166136261u;
    for (char16_t unit : ToUtf16(key)) h = (h ^ static_cast<uint32_t>(unit)) * 16777619u;
    return static_cast<float>(h % 65536u) / 65535.0f;
}

}  // namespace

// Works backwards from each output pixel: subtract the offset, rotate, scale, then blend the four
// surrounding texels. The mask's alpha is copied unchanged, and the pattern's own fourth byte is
// not read.
std::vector<uint8_t> GeneratePatternOverlay(std::span<const uint8_t> alpha, int32_t width, int32_t height,
                                            const EffectPixelSource* pattern, float scale, float angle, float offsetX,
                                            float offsetY) {
    const size_t n = CheckedMask(alpha, width, height);
    const int64_t pw = pattern ? pattern->Width : 0, ph = pattern ? pattern->Height : 0;
    const bool usable = pattern && pattern->IsUsable() &&
                        pattern->Samples.size() / 4 >= static_cast<uint64_t>(pw) * static_cast<uint64_t>(ph);
    std::vector<uint8_t> out(n * 4);
    const float t = FxMath::Radians(Finite(angle));
    const float c = std::cos(t), s = std::sin(t);
    // Inverse scale: 200 % gives 0.5, so pixel 1 reads halfway between texels 0 and 1. A zero,
    // negative or NaN scale counts as 100 %.
    const float f = scale > 0.0f ? 100.0f / scale : 1.0f;
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            const size_t i = static_cast<size_t>(x) + static_cast<size_t>(width) * y;
            if (alpha[i] == 0) continue;
            uint8_t* px = out.data() + 4 * i;
            px[3] = alpha[i];
            if (!usable) {
                px[0] = px[1] = px[2] = 128;
                continue;
            }
            // Tile texel (i, j) lies on the pixel the phase puts it on and
            // a scaled tile is filtered between its texels, so at 100 % the
            // tile is copied and at 200 % a one-texel line covers one
            // pixel with a half-strength pixel either side.
            const float u = static_cast<float>(x) - Finite(offsetX);
            const float v = static_cast<float>(y) - Finite(offsetY);
            const float sx = (u * c - v * s) * f, sy = (v * c + u * s) * f;
            const int64_t fx0 = CheckedFloor(sx), fy0 = CheckedFloor(sy);
            const float wx = sx - static_cast<float>(fx0), wy = sy - static_cast<float>(fy0);
            // The right and lower neighbours wrap separately, so the last texel blends into the
            // first across the seam: in a tile 4 wide, column -1 gives x0 = 3 and x1 = 0.
            const int64_t x0 = Wrap(fx0, pw), x1 = Wrap(fx0 + 1, pw);
            const int64_t y0 = Wrap(fy0, ph), y1 = Wrap(fy0 + 1, ph);
            auto texel = [&](int64_t tx, int64_t ty) {
                return pattern->Samples.data() + static_cast<size_t>(tx + pw * ty) * 4;
            };
            const uint8_t *a = texel(x0, y0), *b = texel(x1, y0), *d = texel(x0, y1), *e = texel(x1, y1);
            for (int k = 0; k < 3; ++k) {
                const float top = a[k] + (b[k] - a[k]) * wx, bottom = d[k] + (e[k] - d[k]) * wx;
                px[k] = static_cast<uint8_t>(std::clamp(std::lround(top + (bottom - top) * wy), 0L, 255L));
            }
        }
    }
    return out;
}

// One byte per texel, row by row, scaled to 0..1; positions outside the tile wrap. Only the byte
// being read has to exist, and a tile without area reads as 0.
float SampleTexture(std::span<const uint8_t> samples, int32_t width, int32_t height, int32_t x, int32_t y) {
    if (width <= 0 || height <= 0) return 0;
    const size_t index = static_cast<size_t>(Wrap(x, width) + static_cast<int64_t>(width) * Wrap(y, height));
    FxMath::RequireLength(samples, index + 1, "samples");
    return samples[index] / 255.0f;
}

// Each covered pixel goes to at most one of the two rasters, highlight first in the pair. The mask
// only decides where relief is drawn: partial alpha does not weaken it.
std::pair<std::vector<uint8_t>, std::vector<uint8_t>> GenerateTextureRelief(
    std::span<const uint8_t> alpha, int32_t width, int32_t height, std::string_view textureKey, bool invert,
    const EffectPixelSource* texture, float textureScale, float textureDepth, float angle, const Rgba& highlightColor,
    const Rgba& shadowColor) {
    const size_t n = CheckedMask(alpha, width, height);
    // The size limit keeps the narrowing to int32_t below from changing the tile's dimensions.
    const bool useTexture =
        texture && texture->IsUsable() && texture->Width <= INT32_MAX && texture->Height <= INT32_MAX;
    const int32_t tw = useTexture ? static_cast<int32_t>(texture->Width) : 0;
    const int32_t th = useTexture ? static_cast<int32_t>(texture->Height) : 0;
    std::vector<uint8_t> highlight(n * 4), shadow(n * 4);
    const float sigma = TextureSeed(textureKey);
    const float scale = std::clamp(Finite(textureScale), 1.0f, 1000.0f);
    const float m = std::clamp(Finite(textureDepth), 0.0f, 1000.0f) / 100.0f;
    const float a = FxMath::Radians(Finite(angle));
    const float c = std::cos(a), s = std::sin(a);
    const float l = scale * 0.045f / 100.0f;
    auto texel = [&](int64_t x, int64_t y) {
        return SampleTexture(texture->Samples, tw, th, static_cast<int32_t>(Wrap(x, tw)),
                             static_cast<int32_t>(Wrap(y, th)));
    };
    for (int32_t y = 0; y < height; ++y) {
        const float r = std::sin((static_cast<float>(y) + sigma * 17.0f) * l * 1.37f);
        for (int32_t x = 0; x < width; ++x) {
            const size_t i = static_cast<size_t>(x) + static_cast<size_t>(width) * y;
            if (alpha[i] == 0) continue;
            float o;
            if (useTexture) {
                // The nearest texel is taken without filtering: at 50 % pixel 3 reads texel 6.
                // Being 64-bit, tx + 1 cannot overflow even after saturation.
                const int64_t tx = SaturatingCast<int32_t>(std::floor(100.0f / scale * static_cast<float>(x)));
                const int64_t ty = SaturatingCast<int32_t>(std::floor(100.0f / scale * static_cast<float>(y)));
                // Central differences in both directions, weighted by the angle. At angle 0 and
                // depth 100, a left neighbour of 0 and a right one of 1 give 0.25, so o is 0.75
                // and e is 0.5: a half-strength highlight, or a shadow when inverted.
                const float relief = m *
                                     ((texel(tx, ty + 1) - texel(tx, ty - 1)) * 0.5f * (-s) +
                                      (texel(tx + 1, ty) - texel(tx - 1, ty)) * 0.5f * c) *
                                     0.5f;
                o = std::clamp(relief, -0.5f, 0.5f) + 0.5f;
            } else {
                // Two waves of amplitude 0.25, one along x and one along y, keep o within 0..1.
                o = std::sin((sigma * 31.0f + static_cast<float>(x)) * l) * 0.25f + 0.5f + r * 0.25f;
            }
            const float e = ((invert ? 1.0f - o : o) - 0.5f) * 2.0f;
            // Depth is already part of the textured relief, so m is applied here only to the
            // waves.
            const uint8_t t = RoundToByte((useTexture ? 1.0f : m) * std::abs(e) * 255.0f);
            std::vector<uint8_t>& target = e >= 0.0f ? highlight : shadow;
            const Rgba& colour = e >= 0.0f ? highlightColor : shadowColor;
            if (t == 0) continue;
            target[4 * i] = colour[0], target[4 * i + 1] = colour[1], target[4 * i + 2] = colour[2];
            target[4 * i + 3] = t;
        }
    }
    return {std::move(highlight), std::move(shadow)};
}

}  // namespace zamo::EffectPipeline
