#pragma once

#include <cstdint>
#include <string_view>

#include "core/Event.h"
#include "document/Rgba.h"

namespace zamo {

// The foreground and background colours (0xAARRGGBB), as the features that
// paint with them read and set them (offered by the colours feature).
class IPalette {
public:
    virtual const uint32_t& BrushColor() const = 0;
    virtual void SetBrushColor(const uint32_t& argb) = 0;
    virtual const uint32_t& SecondaryColor() const = 0;
    virtual void SetSecondaryColor(const uint32_t& argb) = 0;
    // The colours' change notices by name ("BrushColor", "SecondaryColor"…).
    virtual Event<std::string_view>& PaletteChanges() = 0;

protected:
    ~IPalette() = default;
};

// A palette colour (0xAARRGGBB) as the engine paints with it.
inline Rgba RgbaOfArgb(uint32_t argb) {
    return {static_cast<uint8_t>(argb >> 16), static_cast<uint8_t>(argb >> 8), static_cast<uint8_t>(argb),
            static_cast<uint8_t>(argb >> 24)};
}

}  // namespace zamo
