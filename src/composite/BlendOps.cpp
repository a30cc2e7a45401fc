#include "composite/BlendOps.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/Errors.h"
#include "core/Numerics.h"

namespace zamo::BlendOps {
namespace {

using Rgb = std::array<float, 3>;

// byte / 255 for every byte: exactly the quotient, without a division per
// channel (a product with 1/255 would round differently).
constexpr std::array<float, 256> MakeUnitTable() {
    std::array<float, 256> table{};
    for (int i = 0; i < 256; ++i) table[i] = static_cast<float>(i) / 255.0f;
    return table;
}
constexpr std::array<float, 256> Unit = MakeUnitTable();

SystemRandomByteSource& SharedRandom() {
    static SystemRandomByteSource source;
    return source;
}

// Separable modes: one channel, b and s in 0..1.
template <BlendMode M>
float BlendChannel(float b, float s) {
    using enum BlendMode;
    if constexpr (M == Darken) {
        return std::min(b, s);
    } else if constexpr (M == Multiply) {
        return b * s;
    } else if constexpr (M == ColorBurn) {
        return s <= 0.0f ? 0.0f : 1.0f - std::min(1.0f, (1.0f - b) / s);
    } else if constexpr (M == LinearBurn) {
        return std::max(b + s - 1.0f, 0.0f);
    } else if constexpr (M == Lighten) {
        return std::max(b, s);
    } else if constexpr (M == Screen) {
        return 1.0f - (1.0f - b) * (1.0f - s);
    } else if constexpr (M == ColorDodge) {
        return s >= 1.0f ? 1.0f : std::min(1.0f, b / (1.0f - s));
    } else if constexpr (M == LinearDodge) {
        return std::min(b + s, 1.0f);
    } else if constexpr (M == Overlay) {
        return b < 0.5f ? 2.0f * b * s : 1.0f - 2.0f * (1.0f - b) * (1.0f - s);
    } else if constexpr (M == SoftLight) {
        return s <= 0.5f ? b - (1.0f - 2.0f * s) * b * (1.0f - b) : b + (2.0f * s - 1.0f) * (std::sqrt(b) - b);
    } else if constexpr (M == HardLight) {
        return s < 0.5f ? 2.0f * b * s : 1.0f - 2.0f * (1.0f - b) * (1.0f - s);
    } else if constexpr (M == VividLight) {
        return s > 0.5f ? 1.0f - std::min(1.0f, (1.0f - b) / (2.0f * (s - 0.5f)))
                        : std::min(1.0f, b / (1.0f - 2.0f * s));
    } else if constexpr (M == LinearLight) {
        return std::clamp(s > 0.5f ? b + 2.0f * (s - 0.5f) : 2.0f * s + b - 1.0f, 0.0f, 1.0f);
    } else if constexpr (M == PinLight) {
        return s < 0.5f ? std::min(b, 2.0f * s) : std::max(b, 2.0f * (s - 0.5f));
    } else if constexpr (M == HardMix) {
        return (1.0f - b) >= s ? 0.0f : 1.0f;
    } else if constexpr (M == Difference) {
        return std::abs(b - s);
    } else if constexpr (M == Exclusion) {
        return (b + s) - 2.0f * b * s;
    } else if constexpr (M == Subtract) {
        return std::max(b - s, 0.0f);
    } else if constexpr (M == Divide) {
        return s == 0.0f ? 1.0f : std::min(1.0f, b / s);
    } else {
        static_assert(M == Normal);
        return s;
    }
}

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
        return {BlendChannel<M>(cb[0], cs[0]), BlendChannel<M>(cb[1], cs[1]), BlendChannel<M>(cb[2], cs[2])};
    }
}

template <BlendMode M>
void BlendPixel(const uint8_t* backdrop, const uint8_t* source, IRandomByteSource* random, float opacity,
                uint8_t* out) {
    if constexpr (M == BlendMode::Dissolve) {
        // A dissolved pixel is either drawn at its own alpha or not at all;
        // the chance of drawing it is its alpha times the opacity.
        const uint8_t n = (random ? *random : SharedRandom()).NextByte();
        const bool drawn = Unit[source[3]] * opacity > Unit[n];
        BlendPixel<BlendMode::Normal>(backdrop, source, nullptr, drawn ? 1.0f : 0.0f, out);
        return;
    } else {
        if constexpr (M == BlendMode::Normal) {
            if (opacity >= 1.0f && source[3] == 255) {
                std::memcpy(out, source, 4);
                return;
            }
        }
        const Rgb cb{Unit[backdrop[0]], Unit[backdrop[1]], Unit[backdrop[2]]};
        const Rgb cs{Unit[source[0]], Unit[source[1]], Unit[source[2]]};
        const float ab = Unit[backdrop[3]];
        const float as = Unit[source[3]] * opacity;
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

template <int... Modes>
constexpr std::array<PixelKernel, sizeof...(Modes)> MakeKernels(std::integer_sequence<int, Modes...>) {
    return {&BlendPixel<static_cast<BlendMode>(Modes)>...};
}

// Every per-pixel mode, PassThrough (27) excluded.
constexpr auto Kernels = MakeKernels(std::make_integer_sequence<int, static_cast<int>(BlendMode::PassThrough)>{});

PixelKernel KernelFor(BlendMode mode) {
    const auto index = static_cast<uint32_t>(mode);
    if (index >= Kernels.size()) {
        throw InvalidOperationError("PassThrough is a group isolation mode, not a per-pixel blend mode");
    }
    return Kernels[index];
}

bool AllOpaque(const uint8_t* block16) {
    constexpr uint64_t AlphaBytes = 0xFF000000FF000000ull;
    uint64_t lo;
    uint64_t hi;
    std::memcpy(&lo, block16, 8);
    std::memcpy(&hi, block16 + 8, 8);
    return (lo & hi & AlphaBytes) == AlphaBytes;
}

void BlendNormalOpaqueRange(uint8_t* destination, const uint8_t* source, size_t pixels, float opacity) {
    for (size_t i = 0; i < pixels * 4; i += 4) {
        if (source[i + 3] == 255) {
            std::memcpy(destination + i, source + i, 4);
        } else {
            BlendPixel<BlendMode::Normal>(destination + i, source + i, nullptr, opacity, destination + i);
        }
    }
}

// Normal at full opacity: opaque 16-byte blocks are copied whole, in runs, so
// covering an opaque layer costs a memory copy.
void BlendNormalOpaque(std::span<uint8_t> destination, std::span<const uint8_t> source, float opacity) {
    const size_t blocks = destination.size() / 16 * 16;
    uint8_t* dst = destination.data();
    const uint8_t* src = source.data();
    // Runs are copied while the bytes just tested are still in the cache.
    constexpr size_t MaxRun = 8192;
    size_t runStart = 0;
    for (size_t offset = 0; offset < blocks; offset += 16) {
        if (AllOpaque(src + offset)) {
            if (offset + 16 - runStart >= MaxRun) {
                std::memcpy(dst + runStart, src + runStart, offset + 16 - runStart);
                runStart = offset + 16;
            }
            continue;
        }
        std::memcpy(dst + runStart, src + runStart, offset - runStart);
        BlendNormalOpaqueRange(dst + offset, src + offset, 4, opacity);
        runStart = offset + 16;
    }
    std::memcpy(dst + runStart, src + runStart, blocks - runStart);
    BlendNormalOpaqueRange(dst + blocks, src + blocks, (destination.size() - blocks) / 4, opacity);
}

}  // namespace

void BlendPixelsInto(std::span<const uint8_t> backdrop, std::span<const uint8_t> source, BlendMode mode,
                     IRandomByteSource* random, float opacity, std::span<uint8_t> output) {
    const PixelKernel kernel = KernelFor(mode);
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
    const PixelKernel kernel = KernelFor(mode);
    if (mode == BlendMode::Normal && opacity >= 1.0f) {
        BlendNormalOpaque(destination, source, opacity);
        return;
    }
    for (size_t i = 0; i + 3 < destination.size(); i += 4) {
        kernel(destination.data() + i, source.data() + i, random, opacity, destination.data() + i);
    }
}

}  // namespace zamo::BlendOps
