#include "composite/BlendOps.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "core/Errors.h"
#include "core/Numerics.h"
#include "core/Simd.h"
#include "core/SplitMix64.h"

namespace zamo::BlendOps {
namespace {

using Rgb = std::array<float, 3>;

SystemRandomByteSource& SharedRandom() {
    static SystemRandomByteSource source;
    return source;
}

// Eight lanes of single precision, one per pixel; lane-wise operations round
// exactly as the same scalar operations do, so eight pixels are blended at
// once (in 256-bit registers where the processor has them).
constexpr size_t LaneCount = 8;
using Lanes = float __attribute__((vector_size(4 * LaneCount)));
using Words = uint32_t __attribute__((vector_size(4 * LaneCount)));
using Ints = int32_t __attribute__((vector_size(4 * LaneCount)));

// A constant, and min, max and abs as the standard library's on floats,
// for floats and lanes alike. Every helper that takes or returns lanes is
// always inlined: the wide row blend is compiled for 256-bit registers, and
// an out-of-line call from it to a baseline helper would pass the lanes in
// the wrong place.
template <typename T>
[[gnu::always_inline]] inline T K(float v) {
    if constexpr (std::is_same_v<T, float>) {
        return v;
    } else {
        return T{} + v;
    }
}
template <typename T>
[[gnu::always_inline]] inline T Min(T a, T b) {
    return b < a ? b : a;
}
template <typename T>
[[gnu::always_inline]] inline T Max(T a, T b) {
    return a < b ? b : a;
}
template <typename T>
[[gnu::always_inline]] inline T Abs(T v) {
    if constexpr (std::is_same_v<T, float>) {
        return std::abs(v);
    } else {
        return v < 0.0f ? -v : v;
    }
}

// The square root of a float or of every lane, correctly rounded alike (the
// file is compiled without errno, so the lanes take one vector instruction).
template <typename T>
[[gnu::always_inline]] inline T Sqrt(T v) {
    if constexpr (std::is_same_v<T, float>) {
        return std::sqrt(v);
    } else {
        T r{};
        for (size_t i = 0; i < LaneCount; ++i) r[i] = std::sqrt(v[i]);
        return r;
    }
}

// Colour burn and colour dodge as W3C compositing defines them: the
// backdrop is tested first, so a white backdrop stays white under any burn
// and a black one stays black under any dodge.
template <typename T>
[[gnu::always_inline]] inline T Burn(T b, T s) {
    return b >= 1.0f ? K<T>(1.0f) : (s <= 0.0f ? K<T>(0.0f) : 1.0f - Min(K<T>(1.0f), (1.0f - b) / s));
}
template <typename T>
[[gnu::always_inline]] inline T Dodge(T b, T s) {
    return b <= 0.0f ? K<T>(0.0f) : (s >= 1.0f ? K<T>(1.0f) : Min(K<T>(1.0f), b / (1.0f - s)));
}

constexpr float HardMixThreshold = 1.0f - 0.5f / 255.0f;

// Separable modes: one channel, b and s in 0..1, one value or a vector of lanes.
template <BlendMode M, typename T>
[[gnu::always_inline]] inline T BlendChannel(T b, T s) {
    using enum BlendMode;
    if constexpr (M == Darken) {
        return Min(b, s);
    } else if constexpr (M == Multiply) {
        return b * s;
    } else if constexpr (M == ColorBurn) {
        return Burn(b, s);
    } else if constexpr (M == LinearBurn) {
        return Max(b + s - 1.0f, K<T>(0.0f));
    } else if constexpr (M == Lighten) {
        return Max(b, s);
    } else if constexpr (M == Screen) {
        return 1.0f - (1.0f - b) * (1.0f - s);
    } else if constexpr (M == ColorDodge) {
        return Dodge(b, s);
    } else if constexpr (M == LinearDodge) {
        return Min(b + s, K<T>(1.0f));
    } else if constexpr (M == Overlay) {
        return b < 0.5f ? 2.0f * b * s : 1.0f - 2.0f * (1.0f - b) * (1.0f - s);
    } else if constexpr (M == SoftLight) {
        return s <= 0.5f ? b - (1.0f - 2.0f * s) * b * (1.0f - b) : b + (2.0f * s - 1.0f) * (Sqrt(b) - b);
    } else if constexpr (M == HardLight) {
        return s < 0.5f ? 2.0f * b * s : 1.0f - 2.0f * (1.0f - b) * (1.0f - s);
    } else if constexpr (M == VividLight) {
        // Burns by 2s below one half and dodges by 2(s - 0.5) at or above it,
        // the source tested before the backdrop: a black source burns even a
        // white backdrop to black, as the merged images of PSD files show.
        const T burn = 2.0f * s, dodge = 2.0f * (s - 0.5f);
        return s < 0.5f ? (burn <= 0.0f ? K<T>(0.0f) : 1.0f - Min(K<T>(1.0f), (1.0f - b) / burn))
                        : (dodge >= 1.0f ? K<T>(1.0f) : Min(K<T>(1.0f), b / (1.0f - dodge)));
    } else if constexpr (M == LinearLight) {
        const T v = s > 0.5f ? b + 2.0f * (s - 0.5f) : 2.0f * s + b - 1.0f;
        return v < 0.0f ? K<T>(0.0f) : (1.0f < v ? K<T>(1.0f) : v);
    } else if constexpr (M == PinLight) {
        return s < 0.5f ? Min(b, 2.0f * s) : Max(b, 2.0f * (s - 0.5f));
    } else if constexpr (M == HardMix) {
        // Backdrop and source that add up to one give 1; the margin of half a
        // level keeps byte pairs summing to 255 from falling on either side
        // by rounding.
        return b + s > HardMixThreshold ? K<T>(1.0f) : K<T>(0.0f);
    } else if constexpr (M == Difference) {
        return Abs(b - s);
    } else if constexpr (M == Exclusion) {
        return (b + s) - 2.0f * b * s;
    } else if constexpr (M == Subtract) {
        return Max(b - s, K<T>(0.0f));
    } else if constexpr (M == Divide) {
        // 0 / 0 gives 0: a black backdrop stays black.
        return s == 0.0f ? (b == 0.0f ? K<T>(0.0f) : K<T>(1.0f)) : Min(K<T>(1.0f), b / s);
    } else {
        static_assert(M == Normal);
        return s;
    }
}

// The modes blended LaneCount pixels at a time: the separable ones whose
// blend does not depend on the source's coverage.
template <BlendMode M>
constexpr bool LaneWise = (M != BlendMode::Dissolve) && (M != BlendMode::DarkerColor) &&
                          (M != BlendMode::LighterColor) && (M != BlendMode::HardMix) && (M < BlendMode::Hue);

float Lum(const Rgb& c) { return 0.3f * c[0] + 0.59f * c[1] + 0.11f * c[2]; }

float SatLin(const Rgb& c) { return std::max({c[0], c[1], c[2]}) - std::min({c[0], c[1], c[2]}); }

Rgb SetSat(const Rgb& c, float saturation) {
    const float max = std::max({c[0], c[1], c[2]});
    const float min = std::min({c[0], c[1], c[2]});
    const float d = max - min;
    if (d == 0.0f) return {0.0f, 0.0f, 0.0f};
    const float scale = saturation / d;
    return {(c[0] - min) * scale, (c[1] - min) * scale, (c[2] - min) * scale};
}

Rgb SetLum(const Rgb& c, float luminosity) {
    const float d = luminosity - Lum(c);
    Rgb o{c[0] + d, c[1] + d, c[2] + d};
    const float n = std::min({o[0], o[1], o[2]});
    if (n < 0.0f) {
        const float l = Lum(o);
        const float k = l == n ? 1.0f : l / (l - n);
        for (float& v : o) v = (v - l) * k + l;
    }
    const float x = std::max({o[0], o[1], o[2]});
    if (x > 1.0f) {
        const float l = Lum(o);
        const float k = l == x ? 1.0f : (1.0f - l) / (x - l);
        for (float& v : o) v = (v - l) * k + l;
    }
    return o;
}

// The blended colour of a non-separable mode.
template <BlendMode M>
Rgb BlendColour(const Rgb& cb, const Rgb& cs) {
    using enum BlendMode;
    if constexpr (M == DarkerColor) {
        return Lum(cb) > Lum(cs) ? cs : cb;
    } else if constexpr (M == LighterColor) {
        return Lum(cb) < Lum(cs) ? cs : cb;
    } else if constexpr (M == Hue) {
        return SetLum(SetSat(cs, SatLin(cb)), Lum(cb));
    } else if constexpr (M == Saturation) {
        return SetLum(SetSat(cb, SatLin(cs)), Lum(cb));
    } else if constexpr (M == Color) {
        return SetLum(cs, Lum(cb));
    } else if constexpr (M == Luminosity) {
        return SetLum(cb, Lum(cs));
    } else {
        return {BlendChannel<M, float>(cb[0], cs[0]), BlendChannel<M, float>(cb[1], cs[1]),
                BlendChannel<M, float>(cb[2], cs[2])};
    }
}

template <BlendMode M>
[[gnu::always_inline]] inline void BlendPixel(const uint8_t* backdrop, const uint8_t* source, IRandomByteSource* random,
                                              float opacity, uint8_t* out);

// A dissolved pixel is either drawn at its own alpha or not at all: drawn
// where its alpha times the opacity lies above the draw.
inline void DissolvePixel(const uint8_t* backdrop, const uint8_t* source, uint8_t draw, float opacity, uint8_t* out) {
    const bool drawn = ByteUnitTable[source[3]] * opacity > ByteUnitTable[draw];
    BlendPixel<BlendMode::Normal>(backdrop, source, nullptr, drawn ? 1.0f : 0.0f, out);
}

// Hard Mix of a source covering a share a of the pixel: the threshold fades
// with the coverage instead of being mixed in at it, so the backdrop is
// stretched about the threshold (b - a (1 - s)) / (1 - a) and clamped, as
// the merged images of PSD files show (green over blue at half opacity
// gives blue, not cyan). That result takes the place of the backdrop where
// the backdrop is; where it is not, the source shows as in every mode.
inline void HardMixPixel(const uint8_t* backdrop, const uint8_t* source, float opacity, uint8_t* out) {
    const float ab = ByteUnitTable[backdrop[3]];
    const float as = ByteUnitTable[source[3]] * opacity;
    const float ao = (1.0f - as) * ab + as;
    if (ao < 0.000001f) {
        std::memset(out, 0, 4);
        return;
    }
    for (int i = 0; i < 3; ++i) {
        const float b = ByteUnitTable[backdrop[i]], s = ByteUnitTable[source[i]];
        const float mixed = as >= 1.0f ? BlendChannel<BlendMode::HardMix, float>(b, s)
                                       : std::clamp((b - as * (1.0f - s)) / (1.0f - as), 0.0f, 1.0f);
        out[i] = BlendByte((ab * mixed + (1.0f - ab) * as * s) / ao);
    }
    out[3] = BlendByte(ao);
}

template <BlendMode M>
[[gnu::always_inline]] inline void BlendPixel(const uint8_t* backdrop, const uint8_t* source, IRandomByteSource* random,
                                              float opacity, uint8_t* out) {
    if constexpr (M == BlendMode::Dissolve) {
        DissolvePixel(backdrop, source, (random ? *random : SharedRandom()).NextByte(), opacity, out);
        return;
    } else if constexpr (M == BlendMode::HardMix) {
        HardMixPixel(backdrop, source, opacity, out);
        return;
    } else {
        if constexpr (M == BlendMode::Normal) {
            if (opacity >= 1.0f && source[3] == 255) {
                std::memcpy(out, source, 4);
                return;
            }
        }
        const Rgb cb{ByteUnitTable[backdrop[0]], ByteUnitTable[backdrop[1]], ByteUnitTable[backdrop[2]]};
        const Rgb cs{ByteUnitTable[source[0]], ByteUnitTable[source[1]], ByteUnitTable[source[2]]};
        const float ab = ByteUnitTable[backdrop[3]];
        const float as = ByteUnitTable[source[3]] * opacity;
        const Rgb blended = BlendColour<M>(cb, cs);
        const float ao = (1.0f - as) * ab + as;
        if (ao < 0.000001f) {
            std::memset(out, 0, 4);
            return;
        }
        for (int i = 0; i < 3; ++i) {
            const float co = (ab * as * blended[i] + (1.0f - ab) * as * cs[i] + (1.0f - as) * ab * cb[i]) / ao;
            out[i] = BlendByte(co);
        }
        out[3] = BlendByte(ao);
    }
}

using PixelKernel = void (*)(const uint8_t*, const uint8_t*, IRandomByteSource*, float, uint8_t*);

constexpr uint64_t AlphaBytes = 0xFF000000FF000000ull;

// The pixels the opaque-run test takes at once: as many as a blend of lanes.
constexpr size_t OpaqueBlockBytes = 32;

[[gnu::always_inline]] inline bool AllOpaque(const uint8_t* block) {
    uint64_t words[OpaqueBlockBytes / 8];
    std::memcpy(words, block, sizeof words);
    return (words[0] & words[1] & words[2] & words[3] & AlphaBytes) == AlphaBytes;
}

// Lane-wise BlendByte. With Clamp false the caller knows every lane lies in
// 0 .. 1 + 2^-23, where both clamps change nothing: v stays within 0.5 ..
// 255.5 and truncates to the byte the clamped value gives.
template <bool Clamp = true>
[[gnu::always_inline]] inline Words ToByteLanes(Lanes v) {
    v = v * 255.0f + 0.5f;
    if constexpr (Clamp) {
        v = v > 0.0f ? v : Lanes{};
        v = v >= 255.0f ? Lanes{} + 255.0f : v;
    }
    return reinterpret_cast<Words>(__builtin_convertvector(v, Ints));
}

// Byte c of every pixel word as ByteToUnit gives it, exactly ByteUnitTable's
// value, in single precision: the product by the rounded reciprocal is off
// by at most an ulp, and one step on its residual rounds it to the quotient
// for every byte value. Without fused multiply-adds (Fused false) the
// residual is still exact: both of its subtractions take operands within a
// factor of two of each other.
template <bool Fused>
[[gnu::always_inline]] inline Lanes UnitLanes(Words pixels, int c) {
    const Lanes bytes = __builtin_convertvector(reinterpret_cast<Ints>((pixels >> (8 * c)) & 0xFFu), Lanes);
    const Lanes q = bytes * (1.0f / 255.0f);
    if constexpr (Fused) {
        Lanes r{};
        for (size_t i = 0; i < LaneCount; ++i)
            r[i] = __builtin_fmaf(__builtin_fmaf(-q[i], 255.0f, bytes[i]), 1.0f / 255.0f, q[i]);
        return r;
    } else {
        const Lanes residual = (bytes - q * 256.0f) + q;
        return q + residual * (1.0f / 255.0f);
    }
}

// Whether every lane of a comparison's mask is set: its words are folded
// together instead of extracted lane by lane.
[[gnu::always_inline]] inline bool AllLanes(Ints mask) {
    uint64_t words[sizeof mask / 8];
    std::memcpy(words, &mask, sizeof mask);
    uint64_t all = ~uint64_t{0};
    for (const uint64_t word : words) all &= word;
    return all == ~uint64_t{0};
}

// The blend of LaneCount pixels over an opaque backdrop, as BlendLanes
// explains.
template <BlendMode M, bool Fused, bool Clamp>
[[gnu::always_inline]] inline Words OverOpaque(Words source, Words backdrop, Lanes as) {
    const Lanes keep = 1.0f - as;
    Words blended = Words{} + 0xFF000000u;
#pragma GCC unroll 3
    for (int c = 0; c < 3; ++c) {
        const Lanes cs = UnitLanes<Fused>(source, c);
        const Lanes cb = UnitLanes<Fused>(backdrop, c);
        blended |= ToByteLanes<Clamp>(as * BlendChannel<M, Lanes>(cb, cs) + keep * cb) << (8 * c);
    }
    return blended;
}

// BlendPixel<M> of LaneCount pixels at weights w. With SkipTransparent a
// source alpha of 0 leaves the destination pixel as it is.
template <BlendMode M, bool SkipTransparent, bool Fused>
[[gnu::always_inline]] inline void BlendLanes(uint8_t* dst, const uint8_t* src, Lanes w) {
    static_assert(LaneWise<M>);
    static_assert(std::endian::native == std::endian::little, "alpha is the high byte of a pixel word");
    Words source;
    Words backdrop;
    std::memcpy(&source, src, sizeof source);
    std::memcpy(&backdrop, dst, sizeof backdrop);
    const Words alpha = source >> 24;
    const Lanes as = UnitLanes<Fused>(source, 3) * w;
    Words blended;
    // The weight tests apart, so that a loop of one weight hoists them.
    if (AllOpaque(dst) && AllLanes(w <= 1.0f)) {
        // Over an opaque backdrop ab is 1 and ao = (1 - as) + as is exactly
        // 1 for every as in 0..1, so the general formula below reduces,
        // without any rounding changing, to as x blended + (1 - as) x cb.
        // In Normal that is as x cs + (1 - as) x cb: with as in 0..1 each
        // rounded product is at most its weight and their sum at most one
        // ulp over 1, so the bytes need no clamping.
        if constexpr (M == BlendMode::Normal) {
            blended = AllLanes(w >= 0.0f) ? OverOpaque<M, Fused, false>(source, backdrop, as)
                                          : OverOpaque<M, Fused, true>(source, backdrop, as);
        } else {
            blended = OverOpaque<M, Fused, true>(source, backdrop, as);
        }
    } else {
        const Lanes ab = UnitLanes<Fused>(backdrop, 3);
        const Lanes ao = (1.0f - as) * ab + as;
        const Lanes k1 = ab * as;
        const Lanes k2 = (1.0f - ab) * as;
        const Lanes k3 = (1.0f - as) * ab;
        blended = ToByteLanes(ao) << 24;
#pragma GCC unroll 3
        for (int c = 0; c < 3; ++c) {
            const Lanes cs = UnitLanes<Fused>(source, c);
            const Lanes cb = UnitLanes<Fused>(backdrop, c);
            blended |= ToByteLanes((k1 * BlendChannel<M, Lanes>(cb, cs) + k2 * cs + k3 * cb) / ao) << (8 * c);
        }
        // A result without alpha is transparent black.
        blended = ao < 0.000001f ? Words{} : blended;
    }
    // In Normal an opaque source at full weight is copied.
    if constexpr (M == BlendMode::Normal) blended = ((w >= 1.0f) & (alpha == 255)) ? source : blended;
    if constexpr (SkipTransparent) blended = alpha == 0 ? backdrop : blended;
    std::memcpy(dst, &blended, sizeof blended);
}

[[gnu::always_inline]] inline bool AllTransparentLanes(const uint8_t* pixels) {
    uint64_t words[sizeof(Words) / 8];
    std::memcpy(words, pixels, sizeof words);
    return ((words[0] | words[1] | words[2] | words[3]) & AlphaBytes) == 0;
}

// LaneCount pixels at a time, at weights[i] or else opacity.
template <BlendMode M, bool SkipTransparent, bool Fused>
[[gnu::always_inline]] inline void BlendRange(uint8_t* dst, const uint8_t* src, size_t pixels, float opacity,
                                              const float* weights) {
    size_t i = 0;
    if (weights) {
        for (; i + LaneCount <= pixels; i += LaneCount) {
            if (SkipTransparent && AllTransparentLanes(src + i * 4)) continue;
            Lanes w;
            std::memcpy(&w, weights + i, sizeof w);
            BlendLanes<M, SkipTransparent, Fused>(dst + i * 4, src + i * 4, w);
        }
    } else {
        // One weight for the whole range: its tests leave the loop.
        const Lanes w = Lanes{} + opacity;
        for (; i + LaneCount <= pixels; i += LaneCount) {
            if (SkipTransparent && AllTransparentLanes(src + i * 4)) continue;
            BlendLanes<M, SkipTransparent, Fused>(dst + i * 4, src + i * 4, w);
        }
    }
    for (; i < pixels; ++i) {
        if (SkipTransparent && src[i * 4 + 3] == 0) continue;
        BlendPixel<M>(dst + i * 4, src + i * 4, nullptr, weights ? weights[i] : opacity, dst + i * 4);
    }
}

// Normal at full opacity: runs of opaque 32-byte blocks are copied whole, so
// covering an opaque layer costs a memory copy; the runs between are blended.
template <bool SkipTransparent, bool Fused>
[[gnu::always_inline]] inline void BlendNormalOpaque(uint8_t* dst, const uint8_t* src, size_t bytes, float opacity) {
    const size_t blocks = bytes / OpaqueBlockBytes * OpaqueBlockBytes;
    // Runs are copied while the bytes just tested are still in the cache.
    constexpr size_t MaxRun = 8192;
    // Runs to blend are cut shorter: a long test that runs ahead of the
    // arithmetic waits on memory alone, where a short one leaves the
    // prefetcher fetching the next bytes while these are blended. A multiple
    // of eight pixels, so no piece ends in single pixels.
    constexpr size_t MaxBlendRun = 1024;
    // The tests also ask for the bytes this far ahead, past the page ends
    // where the processor's own prefetcher stops.
    constexpr size_t Ahead = 2048;
    size_t offset = 0;
    while (offset < blocks) {
        size_t start = offset;
        while (offset < blocks && AllOpaque(src + offset)) {
            __builtin_prefetch(src + offset + Ahead);
            offset += OpaqueBlockBytes;
            if (offset - start == MaxRun) {
                std::memcpy(dst + start, src + start, MaxRun);
                start = offset;
            }
        }
        std::memcpy(dst + start, src + start, offset - start);
        start = offset;
        while (offset < blocks && !AllOpaque(src + offset)) {
            __builtin_prefetch(src + offset + Ahead);
            offset += OpaqueBlockBytes;
            if (offset - start == MaxBlendRun) {
                BlendRange<BlendMode::Normal, SkipTransparent, Fused>(dst + start, src + start, MaxBlendRun / 4,
                                                                      opacity, nullptr);
                start = offset;
            }
        }
        BlendRange<BlendMode::Normal, SkipTransparent, Fused>(dst + start, src + start, (offset - start) / 4, opacity,
                                                              nullptr);
    }
    BlendRange<BlendMode::Normal, SkipTransparent, Fused>(dst + blocks, src + blocks, (bytes - blocks) / 4, opacity,
                                                          nullptr);
}

template <BlendMode M, bool Fused>
[[gnu::always_inline]] inline void BlendRowBody(uint8_t* dst, const uint8_t* src, size_t pixels,
                                                IRandomByteSource* random, float opacity, const float* weights,
                                                const DissolvePattern* pattern) {
    if constexpr (M == BlendMode::Normal) {
        if (!weights && opacity >= 1.0f) {
            BlendNormalOpaque<true, Fused>(dst, src, pixels * 4, opacity);
            return;
        }
    }
    if constexpr (LaneWise<M>) {
        BlendRange<M, true, Fused>(dst, src, pixels, opacity, weights);
    } else if constexpr (M == BlendMode::Dissolve) {
        IRandomByteSource& draws = random ? *random : SharedRandom();
        for (size_t i = 0; i < pixels; ++i, dst += 4, src += 4) {
            if (src[3] == 0) continue;
            const uint8_t draw = pattern ? DissolveDraw(pattern->Seed, pattern->X + static_cast<int64_t>(i), pattern->Y)
                                         : draws.NextByte();
            DissolvePixel(dst, src, draw, weights ? weights[i] : opacity, dst);
        }
    } else {
        for (size_t i = 0; i < pixels; ++i, dst += 4, src += 4) {
            if (src[3] != 0) BlendPixel<M>(dst, src, random, weights ? weights[i] : opacity, dst);
        }
    }
}

// The row blend compiled twice, for the baseline processor and for one with
// 256-bit vectors and fused multiply-adds, chosen on the first call (not
// through an ifunc, whose resolver would run before the sanitizers' runtimes
// start). The build never contracts a multiply and an add on its own, so the
// fused ones are only those UnitLanes asks for, and both give the same bytes.
template <BlendMode M>
void BlendRowOfMode(uint8_t* dst, const uint8_t* src, size_t pixels, IRandomByteSource* random, float opacity,
                    const float* weights, const DissolvePattern* pattern) {
    BlendRowBody<M, false>(dst, src, pixels, random, opacity, weights, pattern);
}

template <BlendMode M>
[[gnu::target("avx2,fma")]] void BlendRowOfModeWide(uint8_t* dst, const uint8_t* src, size_t pixels,
                                                    IRandomByteSource* random, float opacity, const float* weights,
                                                    const DissolvePattern* pattern) {
    BlendRowBody<M, true>(dst, src, pixels, random, opacity, weights, pattern);
}

using RowKernel = void (*)(uint8_t*, const uint8_t*, size_t, IRandomByteSource*, float, const float*,
                           const DissolvePattern*);

template <int... Modes>
constexpr std::array<PixelKernel, sizeof...(Modes)> MakeKernels(std::integer_sequence<int, Modes...>) {
    return {&BlendPixel<static_cast<BlendMode>(Modes)>...};
}

template <int... Modes>
constexpr std::array<RowKernel, sizeof...(Modes)> MakeRowKernels(std::integer_sequence<int, Modes...>) {
    return {&BlendRowOfMode<static_cast<BlendMode>(Modes)>...};
}

template <int... Modes>
constexpr std::array<RowKernel, sizeof...(Modes)> MakeWideRowKernels(std::integer_sequence<int, Modes...>) {
    return {&BlendRowOfModeWide<static_cast<BlendMode>(Modes)>...};
}

// Every per-pixel mode, PassThrough (27) excluded.
using PerPixelModes = std::make_integer_sequence<int, static_cast<int>(BlendMode::PassThrough)>;
constexpr auto Kernels = MakeKernels(PerPixelModes{});
constexpr auto RowKernels = MakeRowKernels(PerPixelModes{});
constexpr auto WideRowKernels = MakeWideRowKernels(PerPixelModes{});

const std::array<RowKernel, Kernels.size()>& RowKernelsOfThisProcessor() {
    return ActiveSimdLevel() == SimdLevel::Avx2 ? WideRowKernels : RowKernels;
}

uint32_t ModeIndex(BlendMode mode) {
    const auto index = static_cast<uint32_t>(mode);
    if (index >= Kernels.size()) {
        throw InvalidOperationError("PassThrough is a group isolation mode, not a per-pixel blend mode");
    }
    return index;
}

}  // namespace

std::array<float, 3> WithLuminosity(const std::array<float, 3>& colour, float luminosity) {
    return SetLum(colour, luminosity);
}

void BlendPixelsInto(std::span<const uint8_t> backdrop, std::span<const uint8_t> source, BlendMode mode,
                     IRandomByteSource* random, float opacity, std::span<uint8_t> output) {
    const PixelKernel kernel = Kernels[ModeIndex(mode)];
    if (backdrop.size() < 4) throw ArgumentOutOfRangeError("backdrop");
    if (source.size() < 4) throw ArgumentOutOfRangeError("source");
    if (output.size() < 4) throw ArgumentOutOfRangeError("output");
    // Copies first, so output may alias either input.
    uint8_t b[4];
    uint8_t s[4];
    std::memcpy(b, backdrop.data(), 4);
    std::memcpy(s, source.data(), 4);
    kernel(b, s, random, opacity, output.data());
}

void BlendBuffers(std::span<uint8_t> destination, std::span<const uint8_t> source, BlendMode mode,
                  IRandomByteSource* random, float opacity) {
    if (source.size() < destination.size()) {
        throw ArgumentError("The source buffer must be at least as long as the destination buffer.", "src");
    }
    const PixelKernel kernel = Kernels[ModeIndex(mode)];
    if (mode == BlendMode::Normal && opacity >= 1.0f) {
        BlendNormalOpaque<false, false>(destination.data(), source.data(), destination.size(), opacity);
        return;
    }
    for (size_t i = 0; i + 3 < destination.size(); i += 4) {
        kernel(destination.data() + i, source.data() + i, random, opacity, destination.data() + i);
    }
}

uint8_t DissolveDraw(uint64_t seed, int64_t x, int64_t y) {
    // One SplitMix64 step over the seed and both coordinates: neighbouring
    // pixels and layers draw unrelated bytes.
    SplitMix64 mix(seed ^ (static_cast<uint64_t>(x) * 0xD1B54A32D192ED03ull) ^
                   (static_cast<uint64_t>(y) * 0xABC98388FB8FAC03ull));
    return static_cast<uint8_t>(mix.Next() >> 56);
}

void BlendRowSkippingTransparent(std::span<uint8_t> destination, std::span<const uint8_t> source, BlendMode mode,
                                 IRandomByteSource* random, float opacity, std::span<const float> weights,
                                 const DissolvePattern* pattern) {
    const size_t pixels = destination.size() / 4;
    if (source.size() < pixels * 4 || (!weights.empty() && weights.size() < pixels)) {
        throw ArgumentError("The source and the weights must cover the destination row.");
    }
    RowKernelsOfThisProcessor()[ModeIndex(mode)](destination.data(), source.data(), pixels, random, opacity,
                                                 weights.empty() ? nullptr : weights.data(), pattern);
}

void BlendNormalRowWithGamma(std::span<uint8_t> destination, std::span<const uint8_t> source, float gamma,
                             float opacity, std::span<const float> weights) {
    const size_t pixels = destination.size() / 4;
    if (source.size() < pixels * 4 || (!weights.empty() && weights.size() < pixels)) {
        throw ArgumentError("The source and the weights must cover the destination row.");
    }
    // The powers of every byte, kept for the last gamma this thread used.
    thread_local float tableGamma = 0.0f;
    thread_local std::array<float, 256> powers{};
    if (tableGamma != gamma) {
        for (int v = 0; v < 256; ++v) powers[static_cast<size_t>(v)] = std::pow(ByteUnitTable[v], gamma);
        tableGamma = gamma;
    }
    const float inverse = 1.0f / gamma;
    uint8_t* dst = destination.data();
    const uint8_t* src = source.data();
    for (size_t i = 0; i < pixels; ++i, dst += 4, src += 4) {
        if (src[3] == 0) continue;
        const float w = weights.empty() ? opacity : weights[i];
        const float as = ByteUnitTable[src[3]] * w;
        if (as >= 1.0f) {
            std::memcpy(dst, src, 4);
            continue;
        }
        if (!(as > 0.0f)) continue;
        const float ab = ByteUnitTable[dst[3]];
        const float ao = (1.0f - as) * ab + as;
        const float kb = (1.0f - as) * ab;
        for (int c = 0; c < 3; ++c)
            dst[c] = BlendByte(std::pow((as * powers[src[c]] + kb * powers[dst[c]]) / ao, inverse));
        dst[3] = BlendByte(ao);
    }
}

}  // namespace zamo::BlendOps
