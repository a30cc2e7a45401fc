#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "brush/BrushStyle.h"
#include "document/BlendMode.h"

// The names the script language and the assistant's actions give blend
// modes, brush styles and colours. Names match ignoring case; an unknown one
// gives Normal or Round.
namespace zamo::ActionNames {

BlendMode ParseBlendMode(std::string_view name);
BrushStyle ParseBrushStyle(std::string_view name);
// "#RRGGBB" or "#RRGGBBAA" (leading '#'s optional); opaque without alpha.
std::array<uint8_t, 4> HexToRgba(std::string_view hex);
// Two characters at the offset as a hexadecimal byte (white space about the
// digits allowed); 0 when short or not hex.
uint8_t ParseHexByte(std::string_view text, size_t offset);

}  // namespace zamo::ActionNames
