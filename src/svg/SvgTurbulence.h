#pragma once

#include <cstdint>
#include <span>

#include "svg/SvgGeometryTypes.h"

// The noise of feTurbulence: Perlin's gradient noise summed over octaves,
// with the lattice, the gradients and the random numbers of the SVG
// definition, so that a seed gives the picture every viewer draws.
namespace zamo::svg::SvgTurbulence {

struct Settings {
    float BaseFrequencyX = 0, BaseFrequencyY = 0;
    int32_t NumOctaves = 1;
    int32_t Seed = 0;
    bool FractalNoise = false;
    // Stitching makes the noise repeat over the tile (in user units).
    bool StitchTiles = false;
    float TileX = 0, TileY = 0, TileWidth = 0, TileHeight = 0;
};

// The noise of one channel (0 red .. 3 alpha) at a point of user space,
// before fractal noise is moved to 0..1.
double Noise(const Settings& settings, int channel, double x, double y);

// Fills width x height straight RGBA pixels with the noise at the user
// points the layer pixels (originX + column, originY + row) stand for.
void Render(std::span<uint8_t> pixels, int32_t width, int32_t height, int32_t originX, int32_t originY,
            const SvgMatrix& layerToUser, const Settings& settings);

}  // namespace zamo::svg::SvgTurbulence
