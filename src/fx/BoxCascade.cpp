#include "fx/BoxCascade.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/Errors.h"
#include "core/Simd.h"
#include "core/SimdLanes.h"

namespace zamo::BoxCascade {
namespace {

using SimdLanes::F8;
using SimdLanes::I8;
using Words = uint16_t __attribute__((vector_size(16)));

constexpr int32_t Lanes = 8;

// One pass over rows of lanes values (stride apart, a multiple of 8): row i
// of out is the rounded mean of rows i..i + 2r of in; sums holds a lane's
// running window.
ZAMO_SIMD_INLINE void PassImpl(const uint16_t* in, uint16_t* out, size_t stride, int32_t outRows, int32_t r,
                               int32_t* sums, float inverse) {
    const I8 zero = {};
    for (size_t j = 0; j < stride; j += Lanes) {
        I8 s = zero;
        for (int32_t k = 0; k < 2 * r; ++k) {
            Words w;
            std::memcpy(&w, in + static_cast<size_t>(k) * stride + j, sizeof w);
            s += __builtin_convertvector(w, I8);
        }
        std::memcpy(sums + j, &s, sizeof s);
    }
    const F8 scale = F8{} + inverse, half = F8{} + 0.5f;
    for (int32_t i = 0; i < outRows; ++i) {
        const uint16_t* add = in + static_cast<size_t>(i + 2 * r) * stride;
        const uint16_t* sub = in + static_cast<size_t>(i) * stride;
        uint16_t* o = out + static_cast<size_t>(i) * stride;
        for (size_t j = 0; j < stride; j += Lanes) {
            I8 s;
            std::memcpy(&s, sums + j, sizeof s);
            Words a, b;
            std::memcpy(&a, add + j, sizeof a);
            std::memcpy(&b, sub + j, sizeof b);
            s += __builtin_convertvector(a, I8);
            // Whole non-negative sums, so truncating value + 0.5 rounds.
            const I8 mean = __builtin_convertvector(__builtin_convertvector(s, F8) * scale + half, I8);
            const Words m = __builtin_convertvector(mean, Words);
            std::memcpy(o + j, &m, sizeof m);
            s -= __builtin_convertvector(b, I8);
            std::memcpy(sums + j, &s, sizeof s);
        }
    }
}

void PassBaseline(const uint16_t* in, uint16_t* out, size_t stride, int32_t outRows, int32_t r, int32_t* sums,
                  float inverse) {
    PassImpl(in, out, stride, outRows, r, sums, inverse);
}

#if ZAMO_HAS_AVX2_BUILD
ZAMO_TARGET_AVX2 void PassAvx2(const uint16_t* in, uint16_t* out, size_t stride, int32_t outRows, int32_t r,
                               int32_t* sums, float inverse) {
    PassImpl(in, out, stride, outRows, r, sums, inverse);
}
#endif

using PassFn = void (*)(const uint16_t*, uint16_t*, size_t, int32_t, int32_t, int32_t*, float);

PassFn ActivePass() {
#if ZAMO_HAS_AVX2_BUILD
    if (ActiveSimdLevel() == SimdLevel::Avx2) return &PassAvx2;
#endif
    return &PassBaseline;
}

size_t Padded(int64_t lanes) { return static_cast<size_t>((lanes + Lanes - 1) / Lanes * Lanes); }

// This thread's working buffers, kept between blocks.
struct Scratch {
    std::vector<uint16_t> A, B;
    std::vector<int32_t> Sums;
};

Scratch& ThreadScratch() {
    thread_local Scratch scratch;
    return scratch;
}

// The fixed-point shift: as many fraction bits (at most 8) as keep a window
// of taps values of 255 within a 32-bit sum.
int32_t FractionBits(int64_t taps) {
    int32_t bits = 8;
    while (bits > 0 && taps * (int64_t{255} << bits) > INT32_MAX) --bits;
    return bits;
}

// passes passes over rows..rows - 2 r passes rows of lanes, from a into b
// and back; the result in whichever of a and b holds it.
const uint16_t* Passes(std::vector<uint16_t>& a, std::vector<uint16_t>& b, std::vector<int32_t>& sums, size_t stride,
                       int32_t rows, int32_t r, int32_t passes) {
    const PassFn pass = ActivePass();
    const float inverse = 1.0f / static_cast<float>(2 * r + 1);
    if (sums.size() < stride) sums.resize(stride);
    uint16_t* from = a.data();
    uint16_t* to = b.data();
    for (int32_t p = 0; p < passes; ++p) {
        rows -= 2 * r;
        pass(from, to, stride, rows, r, sums.data(), inverse);
        std::swap(from, to);
    }
    return from;
}

}  // namespace

void BlurBlock(const MovedMask& mask, int32_t radius, int32_t passes, int64_t x0, int64_t y0, int32_t width,
               int32_t height, uint8_t* out, size_t stride) {
    if (width <= 0 || height <= 0) return;
    const int32_t r = std::max(0, radius);
    const int32_t p = r > 0 ? std::max(0, passes) : 0;
    const int64_t reach = int64_t{p} * r;
    const int64_t wide = width + 2 * reach, tall = height + 2 * reach;
    if (wide > INT32_MAX / 2 || tall > INT32_MAX / 2) throw OverflowError();
    const int32_t bits = FractionBits(2 * int64_t{r} + 1);
    Scratch& s = ThreadScratch();

    // The plane across: row x of a holds the column x of the block's
    // surround, its values down the lanes.
    const size_t across = Padded(tall);
    const size_t needed = std::max(static_cast<size_t>(wide) * across, static_cast<size_t>(tall) * Padded(width));
    if (s.A.size() < needed) s.A.resize(needed), s.B.resize(needed);
    std::fill_n(s.A.data(), static_cast<size_t>(wide) * across, uint16_t{0});
    const int64_t left = x0 - reach, top = y0 - reach;
    const int64_t sy0 = std::max<int64_t>(mask.Content.Y0, top - mask.Dy);
    const int64_t sy1 = std::min<int64_t>(mask.Content.Y1, top + tall - mask.Dy);
    const int64_t sx0 = std::max<int64_t>(mask.Content.X0, left - mask.Dx);
    const int64_t sx1 = std::min<int64_t>(mask.Content.X1, left + wide - mask.Dx);
    for (int64_t sy = sy0; sy < sy1; ++sy) {
        const uint8_t* row = mask.Alpha + static_cast<size_t>(sy) * static_cast<size_t>(mask.Width);
        uint16_t* column = s.A.data() + static_cast<size_t>(sy + mask.Dy - top);
        for (int64_t sx = sx0; sx < sx1; ++sx)
            column[static_cast<size_t>(sx + mask.Dx - left) * across] = static_cast<uint16_t>(row[sx] << bits);
    }
    const uint16_t* blurred = Passes(s.A, s.B, s.Sums, across, static_cast<int32_t>(wide), r, p);

    // Down: row y of the other buffer holds the block's columns at y.
    const size_t down = Padded(width);
    std::vector<uint16_t>& target = blurred == s.A.data() ? s.B : s.A;
    std::vector<uint16_t>& other = blurred == s.A.data() ? s.A : s.B;
    for (int32_t x = 0; x < width; ++x) {
        const uint16_t* column = blurred + static_cast<size_t>(x) * across;
        for (int64_t y = 0; y < tall; ++y) target[static_cast<size_t>(y) * down + static_cast<size_t>(x)] = column[y];
    }
    for (int64_t y = 0; y < tall; ++y)
        std::fill(
            target.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(y) * down + static_cast<size_t>(width)),
            target.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(y + 1) * down), uint16_t{0});
    const uint16_t* result = Passes(target, other, s.Sums, down, static_cast<int32_t>(tall), r, p);
    const uint32_t top255 = 255u << bits;
    for (int32_t y = 0; y < height; ++y) {
        const uint16_t* row = result + static_cast<size_t>(y) * down;
        uint8_t* o = out + static_cast<size_t>(y) * stride;
        for (int32_t x = 0; x < width; ++x) o[x] = static_cast<uint8_t>(std::min<uint32_t>(row[x], top255) >> bits);
    }
}

}  // namespace zamo::BoxCascade
