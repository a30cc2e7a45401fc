#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "document/Rgba.h"

namespace zamo {

// A two-colour gradient as the gradient tool, scripts and the assistant ask
// for it.
struct GradientParams {
    Rgba StartColor{0, 0, 0, 255};
    Rgba EndColor{255, 255, 255, 255};
    // 1 radial; every other value linear.
    int32_t Kind = 0;
    // Canvas pixels.
    float StartX = 0;
    float StartY = 0;
    float EndX = 0;
    float EndY = 0;
    // Clamped to 0..1 when applied.
    float Opacity = 1;
};

namespace GradientTool {

// Paints the gradient from (x0, y0) to (x1, y1) over a dense width x height
// RGBA buffer, sampling at pixel centres: each channel, alpha included,
// becomes old x (1 - opacity) + gradient x opacity, rounded half to even. A
// mask (one byte per pixel) only gates: pixels whose byte is 0 or missing
// stay. Nothing happens for a buffer of another size or when the ends are
// closer than 0.01 pixels.
void ApplyGradient(std::span<uint8_t> pixels, uint32_t width, uint32_t height, bool radial, const Rgba& start,
                   const Rgba& end, float x0, float y0, float x1, float y1, float opacity,
                   std::optional<std::span<const uint8_t>> mask);

}  // namespace GradientTool
}  // namespace zamo
