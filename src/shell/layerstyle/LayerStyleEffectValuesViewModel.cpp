/*
 * Gives the layer style editor access to the values of the selected effect by field name, as
 * numbers, colours or hex text. The effect is asked from the LayerStyleViewModel on each call, so
 * nothing here goes stale when the selection changes. Hex bindings and preset commands meet in
 * SetSelectedEffectColorHex, which parses the text and passes the colour to
 * SetSelectedEffectColor. Without a selected effect, reads give fallbacks and writes do nothing.
 */
#include "shell/layerstyle/LayerStyleEffectValuesViewModel.h"

#include <algorithm>
#include <array>
#include <memory>
#include <optional>

#include "document/GradientDef.h"
#include "document/LayerEffect.h"
#include "shell/layerstyle/LayerStyleSections.h"
#include "shell/layerstyle/LayerStyleViewModel.h"
#include "shell/mvvm/BindingRegistry.h"
#include "shell/settings/ColorText.h"

namespace zamo {

#define ZAMO_COMMAND_OWNER LayerStyleEffectValuesViewModel
ZAMO_DEFINE_COMMANDS(ZAMO_LAYER_STYLE_VALUES_COMMANDS)
#undef ZAMO_COMMAND_OWNER

namespace {

// The colour a hex text or preset command gives, from the parser's ARGB.
Rgba FromArgb(uint32_t argb) {
    // Each cast keeps the low 8 bits of the shifted value: 0x80FF8000 gives red 255, green 128,
    // blue 0 and alpha 128.
    return Rgba{static_cast<uint8_t>(argb >> 16), static_cast<uint8_t>(argb >> 8), static_cast<uint8_t>(argb),
                static_cast<uint8_t>(argb >> 24)};
}

}  // namespace

LayerStyleEffectValuesViewModel::LayerStyleEffectValuesViewModel(EditorContext& context, LayerStyleViewModel& style)
    : FeatureViewModel(context), style_(style) {}

void LayerStyleEffectValuesViewModel::Register(BindingRegistry& registry) {
    registry.AddCommands(*this);
    // The hex values depend on which effect is selected, so they are tied to that property.
    const std::vector<std::string> selected{"SelectedLayerStyleEffect"};
    // The field names are views of string literals, so the lambdas can keep them for as long as
    // the registry holds the bindings.
    for (const auto& [name, field] : {std::pair<std::string_view, std::string_view>{"LayerStyleColorHex", "Color"},
                                      {"LayerStyleHighlightColorHex", "HighlightColor"},
                                      {"LayerStyleShadowColorHex", "ShadowColor"}})
        registry.AddComputed(
            name, [this, field = field] { return BindingValue(SelectedEffectColorHex(field)); }, selected,
            [this, field = field](const BindingValue& v) {
                if (const auto* text = std::get_if<std::string>(&v)) SetSelectedEffectColorHex(field, *text);
            });
}

double LayerStyleEffectValuesViewModel::SelectedEffectField(std::string_view field) const {
    const auto& effect = style_.SelectedLayerStyleEffect();
    return effect ? ReadEffectField(*effect, field) : 0;
}

void LayerStyleEffectValuesViewModel::SetSelectedEffectField(std::string_view field, double value) {
    const auto& effect = style_.SelectedLayerStyleEffect();
    if (!effect) return;
    // A gradient change stores a new gradient object, announced as such.
    WriteEffectField(*effect, field, value);
}

Rgba LayerStyleEffectValuesViewModel::SelectedEffectColor(std::string_view field) const {
    // The highlight falls back to white, the shadow and main colours to black, all opaque.
    const Rgba fallback = field == "HighlightColor" ? Rgba{255, 255, 255, 255} : Rgba{0, 0, 0, 255};
    const auto& effect = style_.SelectedLayerStyleEffect();
    if (!effect) return fallback;
    if (field == "HighlightColor") return effect->HighlightColor();
    if (field == "ShadowColor") return effect->ShadowColor();
    // Any other field name means the main colour, here and in SetSelectedEffectColor, so a
    // misspelt name reads or writes that one.
    return effect->Color();
}

void LayerStyleEffectValuesViewModel::SetSelectedEffectColor(std::string_view field, Rgba color) {
    const auto& effect = style_.SelectedLayerStyleEffect();
    if (!effect) return;
    if (field == "HighlightColor") {
        effect->SetHighlightColor(color);
    } else if (field == "ShadowColor") {
        effect->SetShadowColor(color);
    } else {
        effect->SetColor(color);
        // An overlay without a gradient draws a flat one of its colour; a
        // gradient it holds (an imported one, say) keeps its stops.
        if (effect->Kind() == "GradientOverlay" && !effect->Gradient()) {
            auto flat = std::make_shared<GradientDef>(GradientDef::BlackToWhite());
            // The gradient's own stops are kept and all get the same colour, which makes it flat
            // whatever their positions.
            for (GradientColorStop& stop : flat->ColorStops) stop.Color = color;
            effect->SetGradient(std::move(flat));
        }
    }
}

std::string LayerStyleEffectValuesViewModel::SelectedEffectColorHex(std::string_view field) const {
    const Rgba c = SelectedEffectColor(field);
    // Alpha is forced to 255 and the effect's own is not shown: red 255, green 128, blue 0 gives
    // 0xFFFF8000 at any alpha.
    return FormatRgbHex(0xFF000000u | (uint32_t{c[0]} << 16) | (uint32_t{c[1]} << 8) | c[2]);
}

// False means that no effect is selected or the text is not a colour; the effect is then
// unchanged. The hex binding ignores this result, so unreadable input has no effect there.
bool LayerStyleEffectValuesViewModel::SetSelectedEffectColorHex(std::string_view field, std::string_view text) {
    if (!style_.SelectedLayerStyleEffect()) return false;
    const std::optional<uint32_t> argb = ParseColorText(text);
    if (!argb) return false;
    SetSelectedEffectColor(field, FromArgb(*argb));
    return true;
}

// The three preset commands differ only in the field they name; a text that does not parse changes
// nothing.
void LayerStyleEffectValuesViewModel::SetLayerStylePresetColor(const std::string& hexColor) {
    SetSelectedEffectColorHex("Color", hexColor);
}

void LayerStyleEffectValuesViewModel::SetLayerStyleHighlightPresetColor(const std::string& hexColor) {
    SetSelectedEffectColorHex("HighlightColor", hexColor);
}

void LayerStyleEffectValuesViewModel::SetLayerStyleShadowPresetColor(const std::string& hexColor) {
    SetSelectedEffectColorHex("ShadowColor", hexColor);
}

// Applies to a selected Extrude3D effect only. The name has to match exactly, including case:
// "Long" sets depth 32, angle 135, distance 0 and size 32.
void LayerStyleEffectValuesViewModel::SetLayerExtrudePreset(const std::string& preset) {
    const auto& effect = style_.SelectedLayerStyleEffect();
    if (!effect || effect->Kind() != "Extrude3D" || preset.empty()) return;
    struct Values {
        std::string_view Name;
        float Depth, Angle, Distance, Size;
    };
    static constexpr std::array<Values, 3> presets{{
        {"Front", 8, 45, 0, 8},
        {"Soft", 14, 45, 0, 14},
        {"Long", 32, 135, 0, 32},
    }};
    const auto* found = std::find_if(presets.begin(), presets.end(), [&](const Values& v) { return v.Name == preset; });
    // An unknown name leaves the four values alone, but the preview below is still requested.
    if (found != presets.end()) {
        effect->SetDepth(found->Depth);
        effect->SetAngle(found->Angle);
        effect->SetDistance(found->Distance);
        effect->SetSize(found->Size);
    }
    style_.PreviewLayerStyleEffects();
}

}  // namespace zamo
