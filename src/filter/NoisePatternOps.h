#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/Json.h"

namespace zamo {

class Layer;

// The "noise_pattern" filter: a grey coherent-noise pattern from one
// FastNoiseLite configured by the parameters, or seeded white noise for a
// noise type it does not know. Alpha is never changed. Keys of the wrong
// kind take their defaults; an integer written with a fraction or exponent
// fails with a format error.
namespace NoisePatternOps {

void ApplyNoisePattern(Layer& layer, const JsonValue* parameters);

float GetFloat(std::string_view key, float fallback, const JsonValue* parameters);
int64_t GetLong(std::string_view key, int64_t fallback, const JsonValue* parameters);
bool GetBool(std::string_view key, bool fallback, const JsonValue* parameters);
std::string GetString(std::string_view key, const std::string& fallback, const JsonValue* parameters);

// The most octaves the pattern sums: each octave costs a full evaluation per
// pixel, and past this the octaves are finer than a pixel at any lacunarity
// above 2.
inline constexpr int32_t MaxOctaves = 32;

}  // namespace NoisePatternOps

}  // namespace zamo
