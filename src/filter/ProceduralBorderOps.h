#pragma once

#include <cstdint>
#include <string_view>

#include "core/Json.h"
#include "filter/BorderOps.h"

namespace zamo {

class Layer;

// Twenty decorative borders and frames, each a fixed function of position
// painted into the layer's outer band (the ornate corner frame reaches past
// it). Keys are found exactly, else by the first property equal to the key
// ignoring case and underscores; colours only as arrays.
namespace ProceduralBorderOps {

void ApplyMetallicBorder(Layer& layer, const JsonValue* parameters);
void ApplyGoldFrame(Layer& layer, const JsonValue* parameters);
void ApplyFloralBorder(Layer& layer, const JsonValue* parameters);
void ApplyNatureMotifBorder(Layer& layer, const JsonValue* parameters);
void ApplyArtDecoBorder(Layer& layer, const JsonValue* parameters);
void ApplyFilmstripBorder(Layer& layer, const JsonValue* parameters);
void ApplyCelticBorder(Layer& layer, const JsonValue* parameters);
void ApplyWoodFrame(Layer& layer, const JsonValue* parameters);
void ApplyNeonBorder(Layer& layer, const JsonValue* parameters);
void ApplyCheckerBorder(Layer& layer, const JsonValue* parameters);
void ApplyPearlBorder(Layer& layer, const JsonValue* parameters);
void ApplyStitchBorder(Layer& layer, const JsonValue* parameters);
void ApplyPolkaDotBorder(Layer& layer, const JsonValue* parameters);
void ApplyOrnateCornerFrame(Layer& layer, const JsonValue* parameters);
void ApplyGreekKeyBorder(Layer& layer, const JsonValue* parameters);
void ApplyHalftoneBorder(Layer& layer, const JsonValue* parameters);
void ApplyMarbleBorder(Layer& layer, const JsonValue* parameters);
void ApplyLaceBorder(Layer& layer, const JsonValue* parameters);
void ApplyWaveBorder(Layer& layer, const JsonValue* parameters);
void ApplyPinstripeBorder(Layer& layer, const JsonValue* parameters);

const JsonValue* TryFindProperty(const JsonValue& object, std::string_view key);
uint32_t GetUInt(std::string_view key, uint32_t fallback, const JsonValue* parameters);
float GetFloat(std::string_view key, float fallback, const JsonValue* parameters);
BorderOps::Color ParseColor(std::string_view key, const BorderOps::Color& fallback, const JsonValue* parameters);

}  // namespace ProceduralBorderOps

}  // namespace zamo
