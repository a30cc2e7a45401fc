#include <algorithm>
#include <cmath>

#include "core/Simd.h"
#include "svg/SvgGradientSampler.h"

namespace zamo::svg {

namespace {

constexpr size_t Lanes = 8;
using Floats = float __attribute__((vector_size(4 * Lanes)));
using Ints = int32_t __attribute__((vector_size(4 * Lanes)));
// The whole part of every lane, exactly: below 2^23 in size through a
// conversion to integers, above it the lane is a whole number already.
ZAMO_SIMD_INLINE Floats Truncated(Floats v) {
    const Floats small = __builtin_convertvector(__builtin_convertvector(v, Ints), Floats);
    return (v < 8388608.0f) & (v > -8388608.0f) ? small : v;
}

// SvgGradientPaint::ApplySpread lane by lane. The remainders of fmod by 1
// and 2 are exact, and so are t - trunc(t) and t - 2 trunc(t / 2): the same
// values, but for the sign of a zero, which no colour tells apart.
ZAMO_SIMD_INLINE Floats Spread(Floats t, SvgGradientSpread spread) {
    const Floats zero{}, one = Floats{} + 1.0f, two = Floats{} + 2.0f;
    t = (t == t) & (t - t == 0.0f) ? t : zero;
    switch (spread) {
        case SvgGradientSpread::Repeat: {
            t = t - Truncated(t);
            return t < 0.0f ? t + one : t;
        }
        case SvgGradientSpread::Reflect: {
            t = t - 2.0f * Truncated(t / 2.0f);
            t = t < 0.0f ? t + two : t;
            return t > 1.0f ? two - t : t;
        }
        default: return t < 0.0f ? zero : (t > 1.0f ? one : t);
    }
}

}  // namespace

// Eight pixels at a time, each lane taking the operations of At for its
// pixel in the same order and precision, so every parameter has the same
// bits; a radial parameter (a cone's, NaN outside it) is At's own, pixel by
// pixel, and so are the colour lookups.
ZAMO_SIMD_INLINE void SvgGradientSampler::RowBody(const SvgMatrix& toUser, int32_t x, int32_t y, size_t count,
                                                  Rgba* out) const {
    if (stops_.size() < 2) {
        std::fill_n(out, count, stops_.empty() ? Rgba{0, 0, 0, 0} : stops_.front().Color);
        return;
    }
    const Ints steps = {0, 1, 2, 3, 4, 5, 6, 7};
    const float cy = static_cast<float>(y) + 0.5f;
    const bool radial = paint_.IsRadial;
    for (size_t k = 0; k < count; k += Lanes) {
        const Floats cx = __builtin_convertvector((Ints{} + (x + static_cast<int32_t>(k))) + steps, Floats) + 0.5f;
        Floats px = toUser.A * cx + toUser.C * cy + toUser.E;
        Floats py = toUser.B * cx + toUser.D * cy + toUser.F;
        if (transformed_) {
            if (boxUnits_) {
                px = (px - bounds_.MinX) / boxWidth_;
                py = (py - bounds_.MinY) / boxHeight_;
            }
            const Floats ix = inverse_.A * px + inverse_.C * py + inverse_.E;
            const Floats iy = inverse_.B * px + inverse_.D * py + inverse_.F;
            px = ix;
            py = iy;
            if (boxUnits_) {
                px = bounds_.MinX + px * boxWidth_;
                py = bounds_.MinY + py * boxHeight_;
            }
        }
        Floats t = Floats{} + 1.0f;
        if (!radial) {
            if (!(length2_ <= 1e-9f)) t = ((px - x1_) * dx_ + (py - y1_) * dy_) / length2_;
        } else if (!(r_ <= 1e-6f)) {
            for (size_t l = 0; l < Lanes; ++l) t[l] = Parameter(px[l], py[l]);
        }
        const size_t n = std::min(Lanes, count - k);
        if (!table_.empty()) {
            // The spread and the step of the table, lane by lane as ColourAt
            // takes them.
            const Floats spread = Spread(t, paint_.Spread);
            const Ints step = __builtin_convertvector(spread * static_cast<float>(TableSize - 1) + 0.5f, Ints);
            for (size_t l = 0; l < n; ++l)
                out[k + l] = t[l] == t[l] ? table_[static_cast<size_t>(step[l])] : Rgba{0, 0, 0, 0};
        } else {
            for (size_t l = 0; l < n; ++l) out[k + l] = t[l] == t[l] ? ColourAt(t[l]) : Rgba{0, 0, 0, 0};
        }
    }
}

ZAMO_TARGET_AVX2 void SvgGradientSampler::RowWide(const SvgMatrix& toUser, int32_t x, int32_t y, size_t count,
                                                  Rgba* out) const {
    RowBody(toUser, x, y, count, out);
}

void SvgGradientSampler::Row(const SvgMatrix& toUser, int32_t x, int32_t y, size_t count, Rgba* out) const {
    if (ActiveSimdLevel() == SimdLevel::Avx2) {
        RowWide(toUser, x, y, count, out);
    } else {
        RowBody(toUser, x, y, count, out);
    }
}

}  // namespace zamo::svg
