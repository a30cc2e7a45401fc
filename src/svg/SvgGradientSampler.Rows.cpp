#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/Simd.h"
#include "svg/SvgGradientSampler.h"

#if ZAMO_HAS_AVX2_BUILD
#include <immintrin.h>
#endif

namespace zamo::svg {

namespace {

constexpr size_t Lanes = 8;
using Floats = float __attribute__((vector_size(4 * Lanes)));
using Ints = int32_t __attribute__((vector_size(4 * Lanes)));
// Half the lanes in double precision, one register of each.
using HalfFloats = float __attribute__((vector_size(2 * Lanes)));
using Doubles = double __attribute__((vector_size(4 * Lanes)));

// One square root per lane (the file is built without errno, so the lanes
// take vector instructions), correctly rounded as the scalar one.
ZAMO_SIMD_INLINE Doubles SqrtLanes(Doubles v) {
    Doubles r{};
    for (size_t l = 0; l < Lanes / 2; ++l) r[l] = std::sqrt(v[l]);
    return r;
}

ZAMO_SIMD_INLINE HalfFloats Low(Floats v) { return __builtin_shufflevector(v, v, 0, 1, 2, 3); }
ZAMO_SIMD_INLINE HalfFloats High(Floats v) { return __builtin_shufflevector(v, v, 4, 5, 6, 7); }
ZAMO_SIMD_INLINE Floats Join(HalfFloats low, HalfFloats high) {
    return __builtin_shufflevector(low, high, 0, 1, 2, 3, 4, 5, 6, 7);
}
// The whole part of every lane, exactly: below 2^23 in size through a
// conversion to integers, above it the lane is a whole number already.
ZAMO_SIMD_INLINE Floats Truncated(Floats v) {
    const Floats small = __builtin_convertvector(__builtin_convertvector(v, Ints), Floats);
    return ((v < 8388608.0f) & (v > -8388608.0f)) ? small : v;
}

// SvgGradientPaint::ApplySpread lane by lane. The remainders of fmod by 1
// and 2 are exact, and so are t - trunc(t) and t - 2 trunc(t / 2): the same
// values, but for the sign of a zero, which no colour tells apart.
ZAMO_SIMD_INLINE Floats Spread(Floats t, SvgGradientSpread spread) {
    const Floats zero{}, one = Floats{} + 1.0f, two = Floats{} + 2.0f;
    t = ((t == t) & (t - t == 0.0f)) ? t : zero;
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

// Parameter's radial branch for four points in double lanes, apart from
// circles that touch (the caller takes Parameter there): every operation in
// the same order and precision, so every parameter has the same bits.
struct RadialLanes {
    // The point taken into the unit box where the circles are of it, all
    // eight lanes at once.
    ZAMO_SIMD_INLINE static void IntoBox(const SvgGradientSampler& s, Floats& x, Floats& y) {
        if (!s.radialBox_) return;
        x = (x - s.bounds_.MinX) / (s.bounds_.MaxX - s.bounds_.MinX);
        y = (y - s.bounds_.MinY) / (s.bounds_.MaxY - s.bounds_.MinY);
    }

    // Of points IntoBox has taken.
    ZAMO_SIMD_INLINE static HalfFloats Of(const SvgGradientSampler& s, HalfFloats x, HalfFloats y) {
        const Doubles ux = __builtin_convertvector(x - s.fx_, Doubles),
                      uy = __builtin_convertvector(y - s.fy_, Doubles);
        const Doubles bh = ux * s.cdx_ + uy * s.cdy_ + s.fr_ * s.dr_;
        const Doubles c = ux * ux + uy * uy - static_cast<double>(s.fr_ * s.fr_);
        const Doubles disc = bh * bh - s.a_ * c;
        const Doubles root = SqrtLanes(disc < 0 ? Doubles{} : disc);
        // Division keeps order, so the larger root is the one with the root
        // added when a is positive; where its circle's radius would be
        // negative the smaller one, and where that one's is too, none.
        const bool positive = s.a_ > 0;
        const bool exact = s.inverseA_ != 0;
        const Doubles larger = positive ? bh + root : bh - root;
        const Doubles high = exact ? larger * s.inverseA_ : larger / s.a_;
        const Doubles none = Doubles{} + NAN;
        const auto takesHigh = s.fr_ + high * s.dr_ >= 0;
        Doubles t = high;
        // The smaller root only where some lane needs it: inside the cone
        // every lane takes the larger.
        bool all = true;
        for (size_t l = 0; l < Lanes / 2; ++l) all &= takesHigh[l] != 0;
        if (!all) {
            const Doubles smaller = positive ? bh - root : bh + root;
            const Doubles low = exact ? smaller * s.inverseA_ : smaller / s.a_;
            t = takesHigh ? high : (s.fr_ + low * s.dr_ >= 0 ? low : none);
        }
        return __builtin_convertvector(disc < 0 ? none : t, HalfFloats);
    }
};

// Eight pixels at a time, each lane taking the operations of At for its
// pixel in the same order and precision, so every parameter has the same
// bits (a radial one NaN outside the cone its circles make); the colour
// lookups go pixel by pixel.
ZAMO_SIMD_INLINE void SvgGradientSampler::RowBody(const SvgMatrix& toUser, int32_t x, int32_t y, size_t count,
                                                  Rgba* out) const {
    if (stops_.size() < 2) {
        std::fill_n(out, count, stops_.empty() ? Rgba{0, 0, 0, 0} : stops_.front().Color);
        return;
    }
    const Ints steps = {0, 1, 2, 3, 4, 5, 6, 7};
    const float cy = static_cast<float>(y) + 0.5f;
    const bool radial = paint_.IsRadial;
    const bool tabulated = !table_.empty();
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
            if (touching_) {
                for (size_t l = 0; l < Lanes; ++l) t[l] = Parameter(px[l], py[l]);
            } else {
                RadialLanes::IntoBox(*this, px, py);
                t = Join(RadialLanes::Of(*this, Low(px), Low(py)), RadialLanes::Of(*this, High(px), High(py)));
            }
        }
        const size_t n = std::min(Lanes, count - k);
        if (tabulated) {
            // The spread and the step of the table, lane by lane as ColourAt
            // takes them, held in the colours' place for LookUpSteps; a
            // lane without a parameter holds -1, for transparent. The steps
            // lie within the table, as the spread keeps t in 0..1.
            const Floats spread = Spread(t, paint_.Spread);
            const Ints step = __builtin_convertvector(spread * static_cast<float>(TableSize - 1) + 0.5f, Ints);
            const Ints held = t == t ? step : Ints{} - 1;
            static_assert(sizeof(Rgba) == sizeof(int32_t));
            if (n == Lanes)
                std::memcpy(out + k, &held, sizeof held);
            else
                for (size_t l = 0; l < n; ++l) {
                    const int32_t lane = held[l];
                    std::memcpy(out + k + l, &lane, sizeof(Rgba));
                }
        } else {
            for (size_t l = 0; l < n; ++l) out[k + l] = t[l] == t[l] ? ColourAt(t[l]) : Rgba{0, 0, 0, 0};
        }
    }
}

ZAMO_TARGET_AVX2 void SvgGradientSampler::RowWide(const SvgMatrix& toUser, int32_t x, int32_t y, size_t count,
                                                  Rgba* out) const {
    RowBody(toUser, x, y, count, out);
    if (table_.empty()) return;
    // The table's colours of the steps RowBody left, eight gathered at once.
    const int* table = reinterpret_cast<const int*>(table_.data());
    size_t k = 0;
    for (; k + Lanes <= count; k += Lanes) {
        const __m256i step = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(out + k));
        const __m256i held = _mm256_cmpgt_epi32(step, _mm256_set1_epi32(-1));
        const __m256i colours = _mm256_mask_i32gather_epi32(_mm256_setzero_si256(), table, step, held, 4);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + k), colours);
    }
    LookUpSteps(out + k, count - k);
}

void SvgGradientSampler::Row(const SvgMatrix& toUser, int32_t x, int32_t y, size_t count, Rgba* out) const {
    if (ActiveSimdLevel() == SimdLevel::Avx2) {
        RowWide(toUser, x, y, count, out);
        return;
    }
    RowBody(toUser, x, y, count, out);
    if (!table_.empty()) LookUpSteps(out, count);
}

void SvgGradientSampler::LookUpSteps(Rgba* out, size_t count) const {
    for (size_t k = 0; k < count; ++k) {
        int32_t step;
        std::memcpy(&step, out + k, sizeof step);
        out[k] = step >= 0 ? table_[static_cast<size_t>(step)] : Rgba{0, 0, 0, 0};
    }
}

}  // namespace zamo::svg
