#pragma once

#include <string>
#include <string_view>

#include "document/Rgba.h"
#include "shell/main/FeatureViewModel.h"

namespace zamo {

class LayerStyleViewModel;

#define ZAMO_LAYER_STYLE_VALUES_COMMANDS(C)                                                                            \
    C(RelayCommand<std::string>, SetLayerExtrudePresetCommand, SetLayerExtrudePreset, nullptr)                         \
    C(RelayCommand<std::string>, SetLayerStylePresetColorCommand, SetLayerStylePresetColor, nullptr)                   \
    C(RelayCommand<std::string>, SetLayerStyleHighlightPresetColorCommand, SetLayerStyleHighlightPresetColor, nullptr) \
    C(RelayCommand<std::string>, SetLayerStyleShadowPresetColorCommand, SetLayerStyleShadowPresetColor, nullptr)

// The values on the layer style editor's page of the selected effect: its
// fields (LayerStyleSections names them), its colours with their hex texts
// and the palette's presets, and the extrusion presets. Every value goes
// through the effect's own setter, so the draft's preview follows it.
class LayerStyleEffectValuesViewModel final : public FeatureViewModel {
public:
    LayerStyleEffectValuesViewModel(EditorContext& context, LayerStyleViewModel& style);

    ZAMO_COMMAND_PROPERTIES(ZAMO_LAYER_STYLE_VALUES_COMMANDS, LayerStyleEffectValuesViewModel)

public:
    void Register(BindingRegistry& registry) override;

    // A field of the selected effect; 0 and no change without a selection.
    double SelectedEffectField(std::string_view field) const;
    void SetSelectedEffectField(std::string_view field, double value);
    // "Color", "HighlightColor" or "ShadowColor" of the selected effect;
    // opaque black (white for the highlight) without one.
    Rgba SelectedEffectColor(std::string_view field) const;
    void SetSelectedEffectColor(std::string_view field, Rgba color);
    // "#RRGGBB" of that colour; a hex entry the colour parser refuses
    // changes nothing and answers false.
    std::string SelectedEffectColorHex(std::string_view field) const;
    bool SetSelectedEffectColorHex(std::string_view field, std::string_view text);

    void SetLayerExtrudePreset(const std::string& preset);
    void SetLayerStylePresetColor(const std::string& hexColor);
    void SetLayerStyleHighlightPresetColor(const std::string& hexColor);
    void SetLayerStyleShadowPresetColor(const std::string& hexColor);

private:
    LayerStyleViewModel& style_;
};

}  // namespace zamo
