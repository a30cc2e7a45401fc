#pragma once

#include <cstdint>
#include <string_view>

#include "core/Json.h"

namespace zamo {

class Layer;

// Oil paint, crystallize, vignette, solarize and dehaze. Each works on the
// whole layer (the dispatcher restores unselected pixels). A present key must
// hold a number: integer keys a whole 32-bit number written without fraction
// or exponent, real keys any number narrowed to single precision; anything
// else fails before a pixel changes.
namespace StylizeOps {

void ApplyOilPaint(Layer& layer, const JsonValue* parameters);
void ApplyCrystallize(Layer& layer, const JsonValue* parameters);
void ApplyVignette(Layer& layer, const JsonValue* parameters);
void ApplySolarize(Layer& layer, const JsonValue* parameters);
void ApplyDehaze(Layer& layer, const JsonValue* parameters);

// Dehaze of `count` pixels from `in` into `out` (which may be `in`): each
// pixel depends only on itself and keeps its alpha. `strength` as
// DehazeStrength reads it.
void DehazeRow(const uint8_t* in, uint8_t* out, size_t count, float strength);
float DehazeStrength(const JsonValue* parameters);

// The oil brush's radius as ApplyOilPaint reads it (1 to 30): how far it
// reads beyond a pixel.
int32_t OilPaintRadius(const JsonValue* parameters);

int32_t GetInt(std::string_view key, int32_t fallback, const JsonValue* parameters);
float GetFloat(std::string_view key, float fallback, const JsonValue* parameters);

}  // namespace StylizeOps

}  // namespace zamo
