#include <algorithm>
#include <cmath>

#include "core/Simd.h"
#include "svg/SvgGradientSampler.h"

namespace zamo::svg {

namespace {

constexpr size_t Lanes = 8;
using Floats = float __attribute__((vector_size(4 * Lanes)));
using Ints = int32_t __attribute__((vector_size(4 * Lanes)));
using Doubles = double __attribute__((vector_size(8 * Lanes)));

// One square root per lane (the file is built without errno, so the lanes
// take vector instructions), correctly rounded as the scalar one.
ZAMO_SIMD_INLINE Doubles SqrtLanes(Doubles v) {
    Doubles r{};
    for (size_t l = 0; l < Lanes; ++l) r[l] = std::sqrt(v[l]);
    return r;
}

ZAMO_SIMD_INLINE Doubles Widen(Floats v) { return __builtin_convertvector(v, Doubles); }
ZAMO_SIMD_INLINE Floats Narrow(Doubles v) { return __builtin_convertvector(v, Floats); }

}  // namespace

// Eight pixels at a time, each lane taking the operations of At for its
// pixel in the same order and precision (the radial terms in double), so
// every parameter has the same bits; the spread and the colour lookup then
// go pixel by pixel.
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
            const Doubles ux = Widen(px - fx_), uy = Widen(py - fy_);
            const Doubles bh = ux * cdx_ + uy * cdy_ + fr_ * dr_;
            const Doubles c = ux * ux + uy * uy - static_cast<double>(fr_ * fr_);
            if (std::fabs(a_) < 1e-9) {
                t = Narrow(bh == 0 ? Doubles{} + 1.0 : c / (2 * bh));
            } else {
                const Doubles disc = bh * bh - a_ * c;
                const Doubles root = SqrtLanes(disc < 0 ? Doubles{} : disc);
                const Doubles t1 = (bh + root) / a_, t2 = (bh - root) / a_;
                const Doubles high = t1 < t2 ? t2 : t1, low = t2 < t1 ? t2 : t1;
                t = Narrow(disc < 0 ? Doubles{} + 1.0 : (fr_ + high * dr_ >= 0 ? high : low));
            }
        }
        const size_t n = std::min(Lanes, count - k);
        for (size_t l = 0; l < n; ++l) out[k + l] = ColourAt(t[l]);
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
