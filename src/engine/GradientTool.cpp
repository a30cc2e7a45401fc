/*
 * Blends a two-colour gradient into an RGBA buffer, in place. ApplyGradient checks the input,
 * gathers what the pixels share into one job and splits the rows among workers. Each worker runs
 * the same row loop, built once for the baseline and once for AVX2, which takes eight pixels at a
 * time where it can and single pixels elsewhere. Both paths must give the same bytes, so a change
 * to the arithmetic of one has to be made in the other too.
 */
#include "engine/GradientTool.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/Numerics.h"
#include "core/Parallel.h"
#include "core/Simd.h"
#include "core/SimdLanes.h"

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace zamo {
namespace {

// What every pixel of one gradient reads.
struct GradientJob {
    uint8_t* Pixels = nullptr;
    // Null when nothing gates the pixels; otherwise only indexes below MaskSize may be read.
    const uint8_t* Mask = nullptr;
    uint64_t MaskSize = 0;
    uint32_t Width = 0;
    bool Radial = false;
    float X0 = 0, Y0 = 0, Dx = 0, Dy = 0, LengthSquared = 0, Length = 0;
    float Opacity = 0;
    float Start[4] = {}, End[4] = {};
};

bool Gated(const GradientJob& job, uint64_t index) {
    return job.Mask && (index >= job.MaskSize || job.Mask[index] == 0);
}

// The gradient's position at a pixel centre, clamped to 0..1 (a NaN stays).
float ScalarT(const GradientJob& job, float px, float py) {
    // Radial is the distance from the start over the length; linear is the projection onto the
    // line. From (0, 0) to (10, 0), an offset of (2.5, 0) gives 2.5 / 10 or 25 / 100, both 0.25.
    const float t =
        job.Radial ? std::sqrt(px * px + py * py) / job.Length : (px * job.Dx + py * job.Dy) / job.LengthSquared;
    return t < 0.0f ? 0.0f : (1.0f < t ? 1.0f : t);
}

void ScalarPixel(const GradientJob& job, uint64_t index, float px, float py) {
    const float t = ScalarT(job, px, py);
    uint8_t* pixel = job.Pixels + index * 4;
    for (int c = 0; c < 4; ++c) {
        // With start 0, end 255 and t 0.25 the colour is 63.75; over an old value of 200 at
        // opacity 0.5 that makes 100 + 31.875, stored as 132.
        const float colour = job.Start[c] * (1 - t) + job.End[c] * t;
        pixel[c] = RoundToByte(static_cast<float>(pixel[c]) * (1 - job.Opacity) + colour * job.Opacity);
    }
}

// The square root of eight floats, correctly rounded as std::sqrt is.
ZAMO_SIMD_INLINE SimdLanes::F8 SqrtLanes(SimdLanes::F8 v) {
#if defined(__SSE__)
    __m128 halves[2];
    // The eight lanes are moved as two halves of four, since the SSE square root takes four
    // floats.
    std::memcpy(halves, &v, sizeof v);
    halves[0] = _mm_sqrt_ps(halves[0]);
    halves[1] = _mm_sqrt_ps(halves[1]);
    std::memcpy(&v, halves, sizeof v);
#else
    for (int lane = 0; lane < 8; ++lane) v[lane] = std::sqrt(v[lane]);
#endif
    return v;
}

// Eight pixels of row i from column j: per lane the arithmetic of
// ScalarPixel, in the same order, so the bytes are the same.
ZAMO_SIMD_INLINE void OctetPixels(const GradientJob& job, uint8_t* at, uint32_t j, float py) {
    using namespace SimdLanes;
    const I8 columns = I8{0, 1, 2, 3, 4, 5, 6, 7} + static_cast<int32_t>(j);
    const F8 px = (__builtin_convertvector(columns, F8) + 0.5f) - job.X0;
    F8 t = job.Radial ? SqrtLanes(px * px + py * py) / job.Length : (px * job.Dx + py * job.Dy) / job.LengthSquared;
    const F8 zero = {}, one = zero + 1.0f;
    t = t < zero ? zero : (one < t ? one : t);
    const F8 u = 1.0f - t;
    const float keep = 1 - job.Opacity;
    const U8 old = LoadVector<U8>(at);
    U8 packed = {};
    for (int c = 0; c < 4; ++c) {
        const F8 colour = job.Start[c] * u + job.End[c] * t;
        // Shifts channel c down to the low byte of each lane; the loop's last line shifts the
        // result back to the same place.
        const F8 previous = __builtin_convertvector(reinterpret_cast<I8>((old >> (8 * c)) & 0xFFu), F8);
        const F8 v = RoundClamped(previous * keep + colour * job.Opacity);
        packed |= reinterpret_cast<U8>(__builtin_convertvector(v, I8)) << (8 * c);
    }
    StoreVector(at, packed);
}

// Rows [first, last): eight pixels at a time wherever the mask lets all
// eight through, every other pixel alone.
ZAMO_SIMD_INLINE void RowsImpl(const GradientJob& job, int64_t first, int64_t last) {
    for (int64_t i = first; i < last; ++i) {
        const float py = static_cast<float>(i) + 0.5f - job.Y0;
        const uint64_t rowStart = static_cast<uint64_t>(i) * job.Width;
        // Tested for the whole row, so the look at eight mask bytes can't run past the mask's end;
        // a row the mask covers in part goes pixel by pixel through Gated.
        const bool maskCoversRow = job.Mask && rowStart + job.Width <= job.MaskSize;
        uint32_t j = 0;
        while (j < job.Width) {
            const uint64_t index = rowStart + j;
            if (j + 8 <= job.Width &&
                (!job.Mask || (maskCoversRow && std::all_of(job.Mask + index, job.Mask + index + 8,
                                                            [](uint8_t m) { return m != 0; })))) {
                OctetPixels(job, job.Pixels + index * 4, j, py);
                j += 8;
                continue;
            }
            if (!Gated(job, index)) ScalarPixel(job, index, static_cast<float>(j) + 0.5f - job.X0, py);
            ++j;
        }
    }
}

void RowsBaseline(const GradientJob& job, int64_t first, int64_t last) { RowsImpl(job, first, last); }

ZAMO_TARGET_AVX2 void RowsAvx2(const GradientJob& job, int64_t first, int64_t last) { RowsImpl(job, first, last); }

}  // namespace

void GradientTool::ApplyGradient(std::span<uint8_t> pixels, uint32_t width, uint32_t height, bool radial,
                                 const Rgba& start, const Rgba& end, float x0, float y0, float x1, float y1,
                                 float opacity, std::optional<std::span<const uint8_t>> mask) {
    if (pixels.size() != uint64_t{width} * height * 4) return;
    const float dx = x1 - x0;
    const float dy = y1 - y0;
    const float lengthSquared = dx * dx + dy * dy;
    // Written as a negation so that a NaN length is turned away too; past this line both divisors
    // are above zero.
    if (!(lengthSquared > 0.0001f)) return;
    GradientJob job;
    job.Pixels = pixels.data();
    if (mask) {
        job.Mask = mask->data();
        job.MaskSize = mask->size();
    }
    job.Width = width;
    job.Radial = radial;
    job.X0 = x0;
    job.Y0 = y0;
    job.Dx = dx;
    job.Dy = dy;
    job.LengthSquared = lengthSquared;
    job.Length = std::sqrt(lengthSquared);
    job.Opacity = std::clamp(opacity, 0.0f, 1.0f);
    for (int c = 0; c < 4; ++c) {
        job.Start[c] = static_cast<float>(start[c]);
        job.End[c] = static_cast<float>(end[c]);
    }
    const bool avx2 = ActiveSimdLevel() == SimdLevel::Avx2;
    // A row writes only its own pixels and the job is only read, so the way rows are shared out
    // doesn't affect the result.
    ParallelFor(0, height, [&](int64_t first, int64_t last) {
        if (avx2)
            RowsAvx2(job, first, last);
        else
            RowsBaseline(job, first, last);
    });
}

}  // namespace zamo
