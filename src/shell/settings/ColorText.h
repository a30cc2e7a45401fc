#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zamo {

// Colour text as the settings files hold it: "#" with 3, 4, 6 or 8
// hexadecimal digits (RGB, ARGB, RRGGBB, AARRGGBB; a missing alpha is opaque)
// or a CSS colour name in any letter case. The value is 0xAARRGGBB; none
// when the text is neither.
std::optional<uint32_t> ParseColorText(std::string_view text);

// "#AARRGGBB" and "#RRGGBB" in upper-case hexadecimal.
std::string FormatArgbHex(uint32_t argb);
std::string FormatRgbHex(uint32_t argb);

// 0xAARRGGBB from R, G, B, A bytes.
constexpr uint32_t ArgbFromRgba(const std::array<uint8_t, 4>& rgba) {
    return (uint32_t{rgba[3]} << 24) | (uint32_t{rgba[0]} << 16) | (uint32_t{rgba[1]} << 8) | rgba[2];
}

}  // namespace zamo
