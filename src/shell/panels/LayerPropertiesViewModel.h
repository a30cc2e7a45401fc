#pragma once

#include <string>
#include <vector>

#include "document/BlendMode.h"
#include "shell/main/FeatureViewModel.h"
#include "shell/mvvm/AnnouncedValues.h"

namespace zamo {

class LayersViewModel;

// The properties of the layers panel's selected layer, as its sliders and
// the properties panel edit them. Without a selection they read their
// defaults and writes change nothing.
class LayerPropertiesViewModel final : public FeatureViewModel {
public:
    LayerPropertiesViewModel(EditorContext& context, LayersViewModel& layers);

    void Register(BindingRegistry&) override {}

    double SelectedLayerOpacityPercent() const;
    void SetSelectedLayerOpacityPercent(double percent);
    double SelectedLayerFillPercent() const;
    void SetSelectedLayerFillPercent(double percent);
    BlendMode SelectedLayerBlendMode() const;
    // Pass-through only means something for a group: other layers get Normal.
    void SetSelectedLayerBlendMode(BlendMode mode);
    const std::string& SelectedLayerName() const;
    // The pixel size as "640×480"; empty without a selection.
    std::string SelectedLayerSize() const;
    bool SelectedLayerVisible() const;
    // Showing or hiding a group does the same to everything inside it.
    void SetSelectedLayerVisible(bool visible);
    // Every layer blend mode in numeric order, pass-through last.
    static const std::vector<BlendMode>& BlendModeOptions();
    // Announces the properties that changed since they were last announced,
    // after another layer was chosen or the document changed.
    void RaiseSelectedLayerProperties();

private:
    // Announces a property the user has just set, also when the value stayed
    // (a refused value snaps the control back).
    void Announce(std::string_view name, const BindingValue& value);

    LayersViewModel& layers_;
    AnnouncedValues announced_;
};

}  // namespace zamo
