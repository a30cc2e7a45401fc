#pragma once

#include <cstdint>
#include <string>

namespace zamo {

// A colour of the interface theme: four 8-bit channels. Brushes of the theme
// are solid and fully opaque brushes of such a colour, so a brush is its
// colour here.
struct ThemeColor {
    uint8_t A = 255;
    uint8_t R = 0;
    uint8_t G = 0;
    uint8_t B = 0;

    static constexpr ThemeColor Rgb(uint8_t r, uint8_t g, uint8_t b) { return {255, r, g, b}; }
    // From 0xAARRGGBB.
    static constexpr ThemeColor FromArgb(uint32_t argb) {
        return {uint8_t(argb >> 24), uint8_t(argb >> 16), uint8_t(argb >> 8), uint8_t(argb)};
    }
    constexpr uint32_t ToArgb() const { return uint32_t(A) << 24 | uint32_t(R) << 16 | uint32_t(G) << 8 | B; }
    // "#AARRGGBB" in upper case.
    std::string ToHex() const;

    bool operator==(const ThemeColor&) const = default;
};

// White with alpha 0: the transparent brush.
inline constexpr ThemeColor TransparentColor{0, 255, 255, 255};

}  // namespace zamo
