#pragma once

#include <cstdint>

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

}  // namespace zamo::psd
