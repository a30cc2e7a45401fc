#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/Json.h"

namespace zamo {

class Layer;

// Sixteen procedural materials on one value-noise lattice, and sky
// replacement. Textures overwrite every pixel; each application draws a
// fresh seed unless the parameters give "seed", which makes a preview and
// its commit alike. Keys are strict: a wrong kind fails the filter.
namespace ProceduralTextures {

using Lattice = std::vector<float>;  // 256 x 256, row-major

// Runs the texture of the filter id (nothing for another id) and marks the
// layer dirty.
void ApplyTexture(Layer& layer, std::string_view id, const JsonValue* parameters);
void ApplyTextureClouds(Layer& layer, int32_t seed, const JsonValue* parameters);
void ApplyTextureGrass(Layer& layer, int32_t seed);
void ApplyTextureSand(Layer& layer, int32_t seed);
void ApplyTextureDirt(Layer& layer, int32_t seed);
void ApplyTextureWater(Layer& layer, int32_t seed);
void ApplyTextureRain(Layer& layer, int32_t seed);
void ApplyTextureStone(Layer& layer, int32_t seed);
void ApplyTextureBricks(Layer& layer, int32_t seed);
void ApplyTextureLinen(Layer& layer, int32_t seed);
void ApplyTextureGlass(Layer& layer, int32_t seed);
void ApplyTextureWood(Layer& layer, int32_t seed, float baseR, float baseG, float baseB);
void ApplyTextureMetal(Layer& layer, int32_t seed, float baseR, float baseG, float baseB);

Lattice MakeGrid(int32_t seed);
float Vn(const Lattice& lattice, float x, float y);
float Fbm(const Lattice& lattice, int32_t octaves, float x, float y);

// The most octaves clouds sums; past it an octave is finer than a float
// coordinate resolves.
inline constexpr int32_t MaxOctaves = 24;

// A decoded sky: straight RGBA8, width x height.
struct SkyImage {
    std::vector<uint8_t> Pixels;
    uint32_t Width = 0, Height = 0;
};

// The sky reaches the filter only as pixels the application decoded after
// the user chose a file: registering them gives the token that goes in the
// "sky_path" key. A raw path there (from a script or an assistant) names no
// registered sky and does nothing, so parameters never open files.
std::string RegisterSkyImage(SkyImage sky);
void ForgetSkyImage(const std::string& token);

void ApplySkyReplacement(Layer& layer, const JsonValue* parameters);
// The replacement itself, with the sky given.
void ReplaceSky(Layer& layer, const SkyImage& sky, float tolerance, uint32_t feather, bool lightMatch);

std::array<float, 3> RgbToHsv(float r, float g, float b);
std::vector<uint8_t> SkyCandidates(std::span<const uint8_t> rgba, uint32_t width, uint32_t height, float tolerance);
// The candidates 4-connected to the top row (255), everything else 0.
std::vector<uint8_t> ConnectedSky(std::span<const uint8_t> candidates, uint32_t width, uint32_t height);
std::vector<uint8_t> BoxBlurMask(std::span<const uint8_t> mask, uint32_t width, uint32_t height, uint32_t radius);

}  // namespace ProceduralTextures

}  // namespace zamo
