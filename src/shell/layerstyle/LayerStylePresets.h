#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "document/BlendMode.h"
#include "document/LayerEffectEnums.h"
#include "document/Rgba.h"

namespace zamo {

class LayerEffect;

// One effect of a style preset: its kind and the values it sets; a value
// left unset keeps that of a new effect of the kind.
struct LayerStylePresetEffect {
    std::string Kind;
    std::optional<zamo::BlendMode> BlendMode;
    std::optional<float> Opacity;
    std::optional<Rgba> Color;
    std::optional<float> Angle, Distance, Spread, Choke, Size, Noise, Depth, Soften, Altitude, Range;
    std::optional<BevelStyle> Style;
    std::optional<zamo::Technique> Technique;
    std::optional<zamo::Direction> Direction;
    std::optional<StrokePosition> Position;
    std::optional<StrokeFillType> FillType;
    std::optional<bool> Invert;
    std::optional<zamo::BlendMode> HighlightBlend;
    std::optional<Rgba> HighlightColor;
    std::optional<float> HighlightOpacity;
    std::optional<zamo::BlendMode> ShadowBlend;
    std::optional<Rgba> ShadowColor;
    std::optional<float> ShadowOpacity;

    // Writes every value that is set into the target, in a fixed order; the
    // kind is not written.
    void ApplyTo(LayerEffect& target) const;
};

struct LayerStylePreset {
    std::string Id;
    std::string Label;
    std::string Description;
    std::vector<LayerStylePresetEffect> Effects;
};

// The style presets in the order the editor's strip shows them.
std::span<const LayerStylePreset> LayerStylePresets();
// The preset of that id (exact); none for a blank or unknown id.
const LayerStylePreset* FindLayerStylePreset(std::string_view id);

}  // namespace zamo
