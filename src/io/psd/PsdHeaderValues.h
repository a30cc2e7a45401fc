#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

#include "core/ByteOrder.h"
#include "document/ColorMode.h"
#include "document/Layer.h"

namespace zamo::psd {

// The colour mode field of a PSD or PSB header; 3 and every value the format
// does not define read as RGB.
constexpr ColorMode ColorModeFromHeader(uint16_t mode) {
    switch (mode) {
        case 0: return ColorMode::Bitmap;
        case 1: return ColorMode::Grayscale;
        case 2: return ColorMode::Indexed;
        case 4: return ColorMode::Cmyk;
        case 7: return ColorMode::Multichannel;
        case 8: return ColorMode::Duotone;
        case 9: return ColorMode::Lab;
        default: return ColorMode::Rgb;
    }
}

// The locks of an "lspf" value: bit 31 locks everything, bits 0 to 2 lock
// transparency, paint and position, bit 3 (the nesting lock) counts as
// everything; any bit set makes the layer locked.
struct ProtectionLocks {
    LayerLockFlags Flags = LayerLockFlags::None;
    bool Locked = false;
};
constexpr ProtectionLocks LocksFromProtection(uint32_t p) {
    return {(p & 8u) ? LayerLockFlags::All : static_cast<LayerLockFlags>(p & 7u), p != 0};
}

// Opacity and fill bytes. A value is written as round(v x 255), so a whole
// percent p as round(p x 2.55), as the authoring application stores what its
// percent fields show; a byte that a whole percent writes reads back as that
// percent (128 as 50 %, not 50.2 %), any other as byte / 255. NaN writes 0.
inline uint8_t OpacityToByte(float opacity) {
    if (std::isnan(opacity)) return 0;
    return static_cast<uint8_t>(std::round(std::clamp(opacity, 0.0f, 1.0f) * 255.0f));
}
inline float OpacityFromByte(uint8_t stored) {
    const float percent = std::round(static_cast<float>(stored) * 100.0f / 255.0f);
    return OpacityToByte(percent / 100.0f) == stored ? percent / 100.0f : static_cast<float>(stored) / 255.0f;
}

// A merged image with transparency stores its colour matted on white
// (c * a + 255 * (1 - a)), as readers expect it. Only the modes whose stored
// samples grow towards white take the matte; CMYK and Lab store straight.
constexpr bool MergedColourIsMatted(ColorMode mode) { return mode == ColorMode::Rgb || mode == ColorMode::Grayscale; }

// Straight RGBA to the colour matted on white, in place; alpha stays.
inline void MatteOnWhite(std::span<uint8_t> rgba) {
    for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
        const uint32_t a = rgba[i + 3];
        for (size_t c = 0; c < 3; ++c)
            rgba[i + c] = static_cast<uint8_t>((rgba[i + c] * a + 255 * (255 - a) + 127) / 255);
    }
}

// The straight colour back from a white matte, in place; a fully
// transparent pixel keeps what was stored.
inline void UnmatteFromWhite(std::span<uint8_t> rgba) {
    for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
        const int a = rgba[i + 3];
        if (a == 0) continue;
        for (size_t c = 0; c < 3; ++c) {
            const int straight = ((rgba[i + c] - (255 - a)) * 255 + a / 2) / a;
            rgba[i + c] = static_cast<uint8_t>(std::clamp(straight, 0, 255));
        }
    }
}

// The colour channels a layer blends into after its "brst" block, which
// lists as 32-bit numbers the document channels the layer leaves out. Red,
// green and blue are channels 0 to 2 of an RGB document; a grey document's
// one channel stands for all three. The channels of other modes have no red,
// green or blue of their own, so the layer blends into all three.
inline uint8_t BlendChannelsFromRestrictions(std::span<const uint8_t> block, ColorMode mode) {
    uint8_t channels = Layer::AllBlendChannels;
    for (size_t i = 0; i + 4 <= block.size(); i += 4) {
        const uint32_t channel = LoadU32BE(block.data() + i);
        if (mode == ColorMode::Rgb && channel < 3) channels &= static_cast<uint8_t>(~(1u << channel));
        if (mode == ColorMode::Grayscale && channel == 0) channels = 0;
    }
    return channels;
}

// The "brst" block that leaves out what a layer's blend channels do in a
// document of the mode: empty when the mode cannot say it (a grey document
// leaves out all three channels or none).
inline std::vector<uint8_t> RestrictionsFromBlendChannels(uint8_t channels, ColorMode mode) {
    std::vector<uint8_t> block;
    auto add = [&block](uint8_t channel) { block.insert(block.end(), {0, 0, 0, channel}); };
    if (mode == ColorMode::Rgb) {
        for (uint8_t c = 0; c < 3; ++c)
            if (!(channels & (1u << c))) add(c);
    } else if (mode == ColorMode::Grayscale && (channels & Layer::AllBlendChannels) == 0) {
        add(0);
    }
    return block;
}

}  // namespace zamo::psd
