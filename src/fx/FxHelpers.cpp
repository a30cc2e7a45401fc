#include "fx/FxHelpers.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <span>
#include <utility>

#include "composite/BlendOps.h"
#include "composite/RandomByteSource.h"
#include "core/Parallel.h"
#include "core/Simd.h"
#include "core/SplitMix64.h"
#include "fx/FxMath.h"
#include "fx/ScratchBuffers.h"

namespace zamo::FxHelpers {
namespace {

// Dissolve's bytes for one blend call: splitmix64 from a fixed seed, so that
// layers rendered in parallel neither share a generator nor differ per run.
class SeededBytes final : public IRandomByteSource {
public:
    uint8_t NextByte() override { return static_cast<uint8_t>(generator_.Next() >> 56); }

private:
    SplitMix64 generator_{0x5A4D4F4658ull};
};

void RequirePixels(std::span<const uint8_t> dst, std::span<const uint8_t> effect, size_t n) {
    const size_t bytes = n * 4;
    FxMath::RequireLength(dst, bytes, "dst");
    FxMath::RequireLength(effect, bytes, "effect");
}

// Linear Dodge and Linear Burn of an effect surface: the sum is mixed by the
// effect's alpha and opacity before it is clamped, so a faint highlight still
// lifts a channel that the full sum would clip (the backdrop plus alpha times
// the colour), as the authoring application's merged images show.
void CompositeLinear(std::span<uint8_t> dst, std::span<const uint8_t> effect, bool dodge, size_t n, float opacity) {
    FxMath::ForChunks(n, [&](size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i) {
            const uint8_t* s = effect.data() + 4 * i;
            uint8_t* d = dst.data() + 4 * i;
            if (s[3] == 0) continue;
            const float ab = d[3] / 255.0f, as = s[3] / 255.0f * opacity;
            const float ao = (1.0f - as) * ab + as;
            if (ao < 0.000001f) {
                std::fill(d, d + 4, uint8_t{0});
                continue;
            }
            for (int c = 0; c < 3; ++c) {
                const float cb = d[c] / 255.0f, cs = s[c] / 255.0f;
                const float sum = dodge ? cb + cs : cb + cs - 1.0f;
                const float co = (ab * as * sum + (1.0f - ab) * as * cs + (1.0f - as) * ab * cb) / ao;
                d[c] = RoundToByte(255.0f * std::clamp(co, 0.0f, 1.0f));
            }
            d[3] = RoundToByte(255.0f * ao);
        }
    });
}

}  // namespace

std::vector<uint8_t> ExtractAlpha(std::span<const uint8_t> rgba, size_t n) {
    FxMath::RequireLength(rgba, n * 4, "rgba");
    std::vector<uint8_t> mask = ScratchBuffers::Bytes(n, ScratchBuffers::Contents::Any);
    FxMath::ForChunks(n, [&](size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i) mask[i] = rgba[4 * i + 3];
    });
    return mask;
}

void CompositeEffect(std::span<uint8_t> dst, std::span<const uint8_t> effect, BlendMode mode, size_t n, float opacity) {
    RequirePixels(dst, effect, n);
    if (mode == BlendMode::LinearDodge || mode == BlendMode::LinearBurn) {
        CompositeLinear(dst, effect, mode == BlendMode::LinearDodge, n, std::clamp(opacity, 0.0f, 1.0f));
        return;
    }
    if (mode == BlendMode::Dissolve) {
        // One generator over the pixels in order keeps Dissolve repeatable.
        SeededBytes random;
        BlendOps::BlendRowSkippingTransparent(dst.first(n * 4), effect.first(n * 4), mode, &random, opacity);
        return;
    }
    constexpr int64_t chunk = 16384;
    ParallelFor(
        0, static_cast<int64_t>((n + chunk - 1) / chunk),
        [&](int64_t begin, int64_t end) {
            const size_t first = static_cast<size_t>(begin * chunk);
            const size_t count = std::min(n, static_cast<size_t>(end * chunk)) - first;
            BlendOps::BlendRowSkippingTransparent(dst.subspan(first * 4, count * 4),
                                                  effect.subspan(first * 4, count * 4), mode, nullptr, opacity);
        },
        4);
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
    FxMath::ForChunks(mask.size(), [&](size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i)
            mask[i] = static_cast<uint8_t>(std::min(255.0f, RoundHalfEven(gain * mask[i])));
    });
}

namespace {

// The horizontal box of Lanes rows `stride` apart, walked side by side so
// their running sums do not wait on one another; each row keeps its own
// additions in its own order.
template <int Lanes>
void BoxRows(const float* in, float* out, size_t stride, int32_t width, int32_t r) {
    float sum[Lanes];
    for (int l = 0; l < Lanes; ++l) {
        sum[l] = 0;
        for (int32_t k = 0; k <= std::min(width - 1, r); ++k) sum[l] += in[stride * l + static_cast<size_t>(k)];
    }
    for (int32_t x = 0; x < width; ++x) {
        const bool add = x > 0 && x + r < width;
        const bool sub = x > 0 && x - r - 1 >= 0;
        const float taps = static_cast<float>(std::max(1, std::min(x + r, width - 1) - std::max(x - r, 0) + 1));
        for (int l = 0; l < Lanes; ++l) {
            const float* row = in + stride * l;
            if (add) sum[l] += row[x + r];
            if (sub) sum[l] -= row[x - r - 1];
            out[stride * l + static_cast<size_t>(x)] = sum[l] / taps;
        }
    }
}

// One box pass of field into result through temp (each of the grid's size,
// every value of both written).
void BoxPass(std::span<const float> field, std::span<float> temp, std::span<float> result, int32_t width,
             int32_t height, int32_t radius) {
    const int32_t r = std::max(0, radius);
    const size_t w = static_cast<size_t>(width);
    // Rows eight at a time, then columns a block at a time, every line with
    // its own running sum: the same additions in the same order whatever the
    // split.
    constexpr int32_t Lanes = 8;
    ParallelFor(
        0, (static_cast<int64_t>(height) + Lanes - 1) / Lanes,
        [&](int64_t first, int64_t last) {
            for (int64_t g = first; g < last; ++g) {
                const int32_t y = static_cast<int32_t>(g) * Lanes;
                const size_t at = w * static_cast<size_t>(y);
                if (y + Lanes <= height) {
                    BoxRows<Lanes>(field.data() + at, temp.data() + at, w, width, r);
                } else {
                    for (int32_t row = y; row < height; ++row)
                        BoxRows<1>(field.data() + w * static_cast<size_t>(row),
                                   temp.data() + w * static_cast<size_t>(row), w, width, r);
                }
            }
        },
        std::max<int64_t>(1, 4096 / std::max(1, width)));
    FxMath::ForColumnBlocks(width, height, [&](int32_t x0, int32_t x1) {
        std::vector<float> sums(static_cast<size_t>(x1 - x0), 0.0f);
        for (int32_t k = 0; k <= std::min(height - 1, r); ++k) {
            const float* in = temp.data() + w * static_cast<size_t>(k);
            for (int32_t x = x0; x < x1; ++x) sums[static_cast<size_t>(x - x0)] += in[x];
        }
        for (int32_t y = 0; y < height; ++y) {
            // One walk over the block per row: add, take, divide, in the
            // order of separate walks.
            const float* add = y > 0 && y + r < height ? temp.data() + w * static_cast<size_t>(y + r) : nullptr;
            const float* sub = y > 0 && y - r - 1 >= 0 ? temp.data() + w * static_cast<size_t>(y - r - 1) : nullptr;
            const float taps = static_cast<float>(std::max(1, std::min(y + r, height - 1) - std::max(y - r, 0) + 1));
            float* out = result.data() + w * static_cast<size_t>(y);
            float* s = sums.data();
            if (add && sub) {
                for (int32_t x = x0; x < x1; ++x) {
                    float& v = s[x - x0];
                    v = v + add[x] - sub[x];
                    out[x] = v / taps;
                }
            } else {
                for (int32_t x = x0; x < x1; ++x) {
                    float& v = s[x - x0];
                    if (add) v += add[x];
                    if (sub) v -= sub[x];
                    out[x] = v / taps;
                }
            }
        }
    });
}

}  // namespace

std::vector<float> BoxBlurF32(std::span<const float> field, int32_t width, int32_t height, int32_t radius) {
    const size_t n = FxMath::PixelCount(width, height);
    FxMath::RequireLength(field, n, "field");
    std::vector<float> temp(n), result(n);
    BoxPass(field.first(n), temp, result, width, height, radius);
    return result;
}

std::vector<float> RepeatedBoxBlurF32(std::vector<float> field, int32_t width, int32_t height, int32_t radius,
                                      int32_t passes) {
    const size_t n = FxMath::PixelCount(width, height);
    FxMath::RequireLength(std::span<const float>(field), n, "field");
    if (passes <= 0) return field;
    // Two more buffers for all the passes, not two per pass.
    std::vector<float> temp(n), result(n);
    for (int32_t pass = 0; pass < passes; ++pass) {
        BoxPass(std::span<const float>(field).first(n), temp, result, width, height, radius);
        field.swap(result);
    }
    field.resize(n);
    return field;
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

namespace {

// One row step of the vertical box passes over count columns: each column's
// output is its running sum scaled, and the sum moves on by the row entering
// and the row leaving; eight columns at a time in lanes, the rest one by one,
// every column through the same operations.
constexpr size_t BoxLanes = 8;
using BoxFloats = float __attribute__((vector_size(4 * BoxLanes)));

ZAMO_SIMD_INLINE void BoxColumnsStepBody(float* out, float* sums, const float* add, const float* sub, size_t count,
                                         float k, const FxMath::ExactGrid& grid) {
    size_t i = 0;
    for (; i + BoxLanes <= count; i += BoxLanes) {
        BoxFloats sum, in, leaving;
        std::memcpy(&sum, sums + i, sizeof sum);
        std::memcpy(&in, add + i, sizeof in);
        std::memcpy(&leaving, sub + i, sizeof leaving);
        const BoxFloats scaled = grid.OnGrid(sum * k);
        std::memcpy(out + i, &scaled, sizeof scaled);
        sum += in - leaving;
        std::memcpy(sums + i, &sum, sizeof sum);
    }
    for (; i < count; ++i) {
        out[i] = grid.OnGrid(sums[i] * k);
        sums[i] += add[i] - sub[i];
    }
}

void BoxColumnsStep(float* out, float* sums, const float* add, const float* sub, size_t count, float k,
                    const FxMath::ExactGrid& grid) {
    BoxColumnsStepBody(out, sums, add, sub, count, k, grid);
}
ZAMO_TARGET_AVX2 void BoxColumnsStepWide(float* out, float* sums, const float* add, const float* sub, size_t count,
                                         float k, const FxMath::ExactGrid& grid) {
    BoxColumnsStepBody(out, sums, add, sub, count, k, grid);
}

// Tap pairs of a symmetric kernel over a run of pixels, out += k[t] x (a[t]
// + b[t]) for t in order, four at a time where they run to four: each
// pixel's sum takes them in the same order as one by one, its running value
// kept in a register between them.
struct TapPairs {
    const float* A[4];
    const float* B[4];
    float K[4];
};
template <int Taps>
inline __attribute__((always_inline)) void AddTapPairsBody(float* __restrict out, const TapPairs& t, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        float v = out[i];
        for (int p = 0; p < Taps; ++p) v += t.K[p] * (t.A[p][i] + t.B[p][i]);
        out[i] = v;
    }
}
inline __attribute__((always_inline)) void AddTapPairsRun(float* out, const TapPairs& t, int taps, size_t count) {
    if (taps == 4) return AddTapPairsBody<4>(out, t, count);
    for (int p = 0; p < taps; ++p) AddTapPairsBody<1>(out, {{t.A[p]}, {t.B[p]}, {t.K[p]}}, count);
}
void AddTapPairs(float* out, const TapPairs& t, int taps, size_t count) { AddTapPairsRun(out, t, taps, count); }
ZAMO_TARGET_AVX2 void AddTapPairsWide(float* out, const TapPairs& t, int taps, size_t count) {
    AddTapPairsRun(out, t, taps, count);
}

// Adds taps 1 to r of the kernel `weights` to out, the pair of tap j read
// from pair(j).
template <typename Pair>
void AddTaps(float* out, size_t count, std::span<const float> weights, int32_t r, Pair&& pair) {
    const auto add = ActiveSimdLevel() == SimdLevel::Avx2 ? &AddTapPairsWide : &AddTapPairs;
    for (int32_t j = 1; j <= r; j += 4) {
        TapPairs t{};
        const int taps = std::min(4, r - j + 1);
        for (int p = 0; p < taps; ++p) {
            const auto [a, b] = pair(j + p);
            t.A[p] = a;
            t.B[p] = b;
            t.K[p] = weights[static_cast<size_t>(j + p)];
        }
        add(out, t, taps, count);
    }
}

}  // namespace

std::vector<float> GaussianBoxBlurF32(std::span<const float> field, int32_t width, int32_t height, int32_t passes,
                                      float sigma, float bound) {
    const size_t n = FxMath::PixelCount(width, height);
    FxMath::RequireLength(field, n, "field");
    std::vector<float> b = ScratchBuffers::Floats(n, ScratchBuffers::Contents::Any);
    std::copy_n(field.begin(), n, b.begin());
    if (!(sigma > 0.0f) || width == 0 || height == 0) return b;
    const std::vector<int32_t> radii = GetGaussianBoxRadii(passes, sigma);
    const int32_t widest = *std::max_element(radii.begin(), radii.end());
    if (widest <= 0) return b;
    // Every value on one grid for all the passes, each pass's means rounded
    // back onto it.
    const FxMath::ExactGrid grid = FxMath::ExactGrid::For(2 * int64_t{widest} + 1, bound);
    FxMath::ForChunks(n, [&](size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i) b[i] = grid.Enter(b[i]);
    });
    std::vector<float> t = ScratchBuffers::Floats(n, ScratchBuffers::Contents::Any);
    const size_t w = static_cast<size_t>(width);
    const auto step = ActiveSimdLevel() == SimdLevel::Avx2 ? &BoxColumnsStepWide : &BoxColumnsStep;
    for (int32_t r : radii) {
        if (r <= 0) continue;
        const float k = 1.0f / static_cast<float>(2 * r + 1);
        // Beyond the ends the end values are replicated.
        FxMath::ForRows(height, width, [&](int32_t y) {
            const float* in = b.data() + w * static_cast<size_t>(y);
            float* out = t.data() + w * static_cast<size_t>(y);
            const float first = in[0], last = in[width - 1];
            auto at = [&](int32_t p) { return p < 0 ? first : (p >= width ? last : in[p]); };
            float sum = static_cast<float>(r) * first;
            for (int32_t p = 0; p <= r; ++p) sum += at(p);
            for (int32_t x = 0; x < width; ++x) {
                out[x] = grid.OnGrid(sum * k);
                sum += at(x + r + 1) - at(x - r);
            }
        });
        FxMath::ForColumnBlocks(width, height, [&](int32_t x0, int32_t x1) {
            const size_t count = static_cast<size_t>(x1 - x0);
            const float* first = t.data();
            const float* last = t.data() + w * static_cast<size_t>(height - 1);
            auto row = [&](int32_t p) {
                return p < 0 ? first : (p >= height ? last : t.data() + w * static_cast<size_t>(p));
            };
            std::vector<float> sums(count);
            for (size_t i = 0; i < count; ++i) sums[i] = static_cast<float>(r) * first[x0 + static_cast<int32_t>(i)];
            for (int32_t p = 0; p <= r; ++p) {
                const float* in = row(p);
                for (size_t i = 0; i < count; ++i) sums[i] += in[x0 + static_cast<int32_t>(i)];
            }
            for (int32_t y = 0; y < height; ++y)
                step(b.data() + w * static_cast<size_t>(y) + x0, sums.data(), row(y + r + 1) + x0, row(y - r) + x0,
                     count, k, grid);
        });
    }
    ScratchBuffers::Keep(std::move(t));
    return b;
}

int32_t SampledGaussianReach(float sigma) {
    return sigma > 0.0f ? SaturatingCast<int32_t>(std::ceil(4.0f * std::min(sigma, 1e6f))) : 0;
}

std::vector<float> SampledGaussianBlurF32(std::span<const float> field, int32_t width, int32_t height, float sigma) {
    const size_t n = FxMath::PixelCount(width, height);
    FxMath::RequireLength(field, n, "field");
    const int32_t r = SampledGaussianReach(sigma);
    std::vector<float> out = ScratchBuffers::Floats(n, ScratchBuffers::Contents::Any);
    if (r == 0 || width == 0 || height == 0) {
        std::copy_n(field.begin(), n, out.begin());
        return out;
    }
    std::vector<float> weights(static_cast<size_t>(r) + 1);
    float total = 0;
    for (int32_t j = 0; j <= r; ++j) {
        weights[static_cast<size_t>(j)] = std::exp(-0.5f * static_cast<float>(j * j) / (sigma * sigma));
        total += j == 0 ? weights[0] : 2.0f * weights[static_cast<size_t>(j)];
    }
    for (float& w : weights) w /= total;
    const auto w = static_cast<size_t>(width);
    std::vector<float> across = ScratchBuffers::Floats(n, ScratchBuffers::Contents::Any);
    FxMath::ForRows(height, width, [&](int32_t y) {
        // The row with r copies of its end values on either side.
        std::vector<float> row(w + 2 * static_cast<size_t>(r));
        const float* in = field.data() + w * static_cast<size_t>(y);
        std::fill_n(row.begin(), r, in[0]);
        std::copy_n(in, w, row.begin() + r);
        std::fill_n(row.begin() + r + static_cast<std::ptrdiff_t>(w), r, in[w - 1]);
        // Each tap over the whole row, as the pass down the columns goes:
        // the sums add in the same order as one pixel's taps one by one, and
        // the row's pixels go in parallel instead of each waiting on its
        // previous tap.
        float* o = across.data() + w * static_cast<size_t>(y);
        const float* centre = row.data() + r;
        for (size_t x = 0; x < w; ++x) o[x] = weights[0] * centre[x];
        AddTaps(o, w, weights, r, [&](int32_t j) { return std::pair{centre - j, centre + j}; });
    });
    FxMath::ForRows(height, width, [&](int32_t y) {
        float* o = out.data() + w * static_cast<size_t>(y);
        const float* centre = across.data() + w * static_cast<size_t>(y);
        for (size_t x = 0; x < w; ++x) o[x] = weights[0] * centre[x];
        AddTaps(o, w, weights, r, [&](int32_t j) {
            return std::pair<const float*, const float*>{
                across.data() + w * static_cast<size_t>(std::max(y - j, 0)),
                across.data() + w * static_cast<size_t>(std::min(y + j, height - 1))};
        });
    });
    ScratchBuffers::Keep(std::move(across));
    return out;
}

std::vector<float> ToFloats(std::span<const uint8_t> bytes) {
    std::vector<float> values = ScratchBuffers::Floats(bytes.size(), ScratchBuffers::Contents::Any);
    FxMath::ForChunks(bytes.size(), [&](size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i) values[i] = bytes[i];
    });
    return values;
}

std::vector<uint8_t> TruncatedBytes(std::span<const float> values) {
    std::vector<uint8_t> bytes(values.size());
    FxMath::ForChunks(values.size(), [&](size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i) bytes[i] = ClampToByte(std::min(255.0f, values[i]));
    });
    return bytes;
}

}  // namespace zamo::FxHelpers
