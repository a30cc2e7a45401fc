#include "fx/FxHelpers.h"

#include <algorithm>
#include <cmath>

#include "composite/BlendOps.h"
#include "composite/RandomByteSource.h"
#include "fx/FxMath.h"

namespace zamo::FxHelpers {
namespace {

// Dissolve's bytes for one blend call: splitmix64 from a fixed seed, so that
// layers rendered in parallel neither share a generator nor differ per run.
class SeededBytes final : public IRandomByteSource {
public:
    uint8_t NextByte() override {
        state_ += 0x9E3779B97F4A7C15ull;
        uint64_t z = state_;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return static_cast<uint8_t>((z ^ (z >> 31)) >> 56);
    }

private:
    uint64_t state_ = 0x5A4D4F4658ull;
};

void RequirePixels(std::span<const uint8_t> dst, std::span<const uint8_t> effect, size_t n) {
    const size_t bytes = n * 4;
    FxMath::RequireLength(dst, bytes, "dst");
    FxMath::RequireLength(effect, bytes, "effect");
}

}  // namespace

std::vector<uint8_t> ExtractAlpha(std::span<const uint8_t> rgba, size_t n) {
    FxMath::RequireLength(rgba, n * 4, "rgba");
    std::vector<uint8_t> mask(n);
    for (size_t i = 0; i < n; ++i) mask[i] = rgba[4 * i + 3];
    return mask;
}

void CompositeEffect(std::span<uint8_t> dst, std::span<const uint8_t> effect, BlendMode mode, size_t n, float opacity) {
    RequirePixels(dst, effect, n);
    SeededBytes random;
    BlendOps::BlendRowSkippingTransparent(dst.first(n * 4), effect.first(n * 4), mode, &random, opacity);
}

void CompositeInsideEffect(std::span<uint8_t> dst, std::span<const uint8_t> effect, BlendMode mode, size_t n,
                           float opacity) {
    CompositeEffect(dst, effect, mode, n, opacity);
}

void CompositeEffectSourceScaled(std::span<uint8_t> dst, std::span<const uint8_t> effect, BlendMode mode, size_t n,
                                 float opacity) {
    if (mode != BlendMode::ColorDodge) {
        CompositeEffect(dst, effect, mode, n, opacity);
        return;
    }
    RequirePixels(dst, effect, n);
    for (size_t i = 0; i < n; ++i) {
        const size_t o = 4 * i;
        if (effect[o + 3] == 0) continue;
        const uint8_t source[4] = {RoundToByte(opacity * effect[o]), RoundToByte(opacity * effect[o + 1]),
                                   RoundToByte(opacity * effect[o + 2]), effect[o + 3]};
        BlendOps::BlendPixelsInto(dst.subspan(o, 4), source, BlendMode::ColorDodge, nullptr, 1.0f, dst.subspan(o, 4));
    }
}

void BlendOne(std::span<uint8_t> dst, size_t i, std::span<const uint8_t> effect, size_t j, BlendMode mode,
              float opacity) {
    FxMath::RequireLength(dst, i + 4, "dst");
    FxMath::RequireLength(effect, j + 4, "effect");
    SeededBytes random;
    BlendOps::BlendPixelsInto(dst.subspan(i, 4), effect.subspan(j, 4), mode, &random, opacity, dst.subspan(i, 4));
}

void ApplySpread(std::span<uint8_t> mask, float spread) {
    if (!(spread > 0.0f)) return;
    if (spread >= 100.0f) {
        for (uint8_t& a : mask)
            if (a != 0) a = 255;
        return;
    }
    const float gain = 1.0f / (1.0f - spread / 100.0f);
    for (uint8_t& a : mask) a = static_cast<uint8_t>(std::min(255.0f, RoundHalfEven(gain * a)));
}

std::vector<float> BoxBlurF32(std::span<const float> field, int32_t width, int32_t height, int32_t radius) {
    const size_t n = FxMath::PixelCount(width, height);
    FxMath::RequireLength(field, n, "field");
    const int32_t r = std::max(0, radius);
    std::vector<float> temp(n), result(n);
    // One running-sum pass along a line of count values step apart.
    auto pass = [r](const float* in, float* out, int32_t count, size_t step) {
        float sum = 0;
        for (int32_t k = 0; k <= std::min(count - 1, r); ++k) sum += in[static_cast<size_t>(k) * step];
        for (int32_t x = 0; x < count; ++x) {
            if (x > 0) {
                if (x + r < count) sum += in[static_cast<size_t>(x + r) * step];
                if (x - r - 1 >= 0) sum -= in[static_cast<size_t>(x - r - 1) * step];
            }
            const int32_t taps = std::min(x + r, count - 1) - std::max(x - r, 0) + 1;
            out[static_cast<size_t>(x) * step] = sum / static_cast<float>(std::max(1, taps));
        }
    };
    for (int32_t y = 0; y < height; ++y) {
        const size_t row = static_cast<size_t>(y) * static_cast<size_t>(width);
        pass(field.data() + row, temp.data() + row, width, 1);
    }
    for (int32_t x = 0; x < width; ++x) pass(temp.data() + x, result.data() + x, height, static_cast<size_t>(width));
    return result;
}

std::vector<int32_t> GetGaussianBoxRadii(int32_t passes, float sigma) {
    const int32_t n = std::max(0, passes);
    std::vector<int32_t> radii(static_cast<size_t>(n), 0);
    if (!(sigma > 0.0f) || n == 0) return radii;
    const float s = 12.0f * sigma * sigma;
    const float ideal = std::sqrt(s / static_cast<float>(n) + 1.0f);
    int32_t wl = SaturatingCast<int32_t>(std::floor(ideal));
    if (wl % 2 == 0) wl -= 1;
    if (wl < 1) wl = 1;
    const int32_t wu = wl + 2;
    const float nwl2 = static_cast<float>(static_cast<int64_t>(n) * wl * wl);
    const float m = RoundHalfEven((s - nwl2 - 4.0f * n * wl - 3.0f * n) / (-4.0f * wl - 4.0f));
    for (int32_t i = 0; i < n; ++i) radii[static_cast<size_t>(i)] = ((static_cast<float>(i) < m ? wl : wu) - 1) / 2;
    return radii;
}

std::vector<float> GaussianBoxBlurF32(std::span<const float> field, int32_t width, int32_t height, int32_t passes,
                                      float sigma) {
    const size_t n = FxMath::PixelCount(width, height);
    FxMath::RequireLength(field, n, "field");
    std::vector<float> b(field.begin(), field.begin() + static_cast<std::ptrdiff_t>(n));
    if (!(sigma > 0.0f) || width == 0 || height == 0) return b;
    std::vector<float> t(n);
    // One pass along a line with the end values replicated beyond it.
    auto pass = [](const float* in, float* out, int32_t count, size_t step, int32_t r) {
        const float k = 1.0f / static_cast<float>(2 * r + 1);
        const float first = in[0];
        const float last = in[static_cast<size_t>(count - 1) * step];
        auto at = [&](int32_t p) { return p < 0 ? first : (p >= count ? last : in[static_cast<size_t>(p) * step]); };
        float sum = static_cast<float>(r) * first;
        for (int32_t p = 0; p <= r; ++p) sum += at(p);
        for (int32_t x = 0; x < count; ++x) {
            out[static_cast<size_t>(x) * step] = sum * k;
            sum += at(x + r + 1) - at(x - r);
        }
    };
    for (int32_t r : GetGaussianBoxRadii(passes, sigma)) {
        if (r <= 0) continue;
        for (int32_t y = 0; y < height; ++y) {
            const size_t row = static_cast<size_t>(y) * static_cast<size_t>(width);
            pass(b.data() + row, t.data() + row, width, 1, r);
        }
        for (int32_t x = 0; x < width; ++x) pass(t.data() + x, b.data() + x, height, static_cast<size_t>(width), r);
    }
    return b;
}

std::vector<float> ToFloats(std::span<const uint8_t> bytes) { return {bytes.begin(), bytes.end()}; }

std::vector<uint8_t> TruncatedBytes(std::span<const float> values) {
    std::vector<uint8_t> bytes(values.size());
    for (size_t i = 0; i < values.size(); ++i) bytes[i] = ClampToByte(std::min(255.0f, values[i]));
    return bytes;
}

}  // namespace zamo::FxHelpers
