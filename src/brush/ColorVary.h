#pragma once

#include <array>
#include <cstdint>
#include <unordered_map>

#include "brush/IRng.h"
#include "document/Rgba.h"

// Per-dab colour variation. Each brush colour keeps, per thread, a bounded
// random walk of hue, lightness and saturation offsets, so successive dabs
// drift smoothly around the colour instead of jumping.
namespace zamo::ColorVary {

struct Hsl {
    // Degrees, [0, 360).
    float H = 0.0f;
    float S = 0.0f;
    float L = 0.0f;
};

struct WalkEntry {
    float Hue = 0.0f;
    float Lightness = 0.0f;
    float Saturation = 0.0f;
};

using WalkTable = std::unordered_map<uint32_t, WalkEntry>;

Hsl RgbToHsl(uint8_t r, uint8_t g, uint8_t b);
std::array<uint8_t, 3> HslToRgb(float h, float s, float l);

// R << 24 | G << 16 | B << 8 | A.
uint32_t ColorHash(const Rgba& colour);

// The calling thread's walk table; the stroke pipeline empties it at the
// start of a stroke call with colour variation.
WalkTable& Walk();

// The colour moved one step along its walk (three draws from the generator:
// hue, lightness, saturation), keeping its alpha. An amount of 0 or less (or
// NaN) returns the colour unchanged without drawing; above 1 counts as 1.
Rgba VaryColorHsl(const Rgba& colour, IRng& generator, float amount);

}  // namespace zamo::ColorVary
