/*
 * Presents the selected row's properties as the values its controls bind to, and writes their
 * edits back to the row. Nothing is cached but the last announced values, which serve to tell what
 * changed. After a change of selection or document, RaiseSelectedLayerProperties announces the
 * differences, while a setter goes through Announce, which notifies unconditionally. Opacity and
 * fill are percentages here and fractions from 0 to 1 on the row.
 */
#include "shell/panels/LayerPropertiesViewModel.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "document/BlendModes.h"
#include "shell/panels/LayersViewModel.h"

namespace zamo {

LayerPropertiesViewModel::LayerPropertiesViewModel(EditorContext& context, LayersViewModel& layers)
    : FeatureViewModel(context), layers_(layers) {}

void LayerPropertiesViewModel::RaiseSelectedLayerProperties() {
    const std::pair<std::string_view, BindingValue> values[] = {
        {"SelectedLayerOpacityPercent", SelectedLayerOpacityPercent()},
        {"SelectedLayerFillPercent", SelectedLayerFillPercent()},
        {"SelectedLayerBlendMode", static_cast<double>(SelectedLayerBlendMode())},
        {"SelectedLayerName", SelectedLayerName()},
        {"SelectedLayerSize", SelectedLayerSize()},
        {"SelectedLayerVisible", SelectedLayerVisible()}};
    for (const auto& [name, value] : values)
        if (announced_.Changed(name, value)) OnPropertyChanged(name);
    // The placed graphics' readouts of the selected layer, which are theirs to read.
    OnPropertyChanged("SelectedLayerHasPlacedGraphic");
    // These two are announced on each call, since their values are not read here and so cannot be
    // compared.
    OnPropertyChanged("SelectedLayerCanConvertToSmartObject");
}

void LayerPropertiesViewModel::Announce(std::string_view name, const BindingValue& value) {
    // The result is ignored on purpose: the call records the value, so the next
    // RaiseSelectedLayerProperties does not announce the same one again.
    announced_.Changed(name, value);
    OnPropertyChanged(name);
}

double LayerPropertiesViewModel::SelectedLayerOpacityPercent() const {
    const auto* row = layers_.SelectedLayer();
    return row ? row->Opacity() * 100.0 : 100.0;
}

double LayerPropertiesViewModel::SelectedLayerFillPercent() const {
    const auto* row = layers_.SelectedLayer();
    return row ? row->FillOpacity() * 100.0 : 100.0;
}

BlendMode LayerPropertiesViewModel::SelectedLayerBlendMode() const {
    const auto* row = layers_.SelectedLayer();
    return row ? row->BlendMode() : BlendMode::Normal;
}

namespace {
// NaN reads as 0 rather than reaching the clamp.
float UnitFromPercent(double percent) {
    // Written as a negated test because comparisons with NaN are false, so NaN takes this branch
    // along with zero and negatives. On the other side 37.5 gives 0.375 and 250 is cut to 1.
    if (!(percent > 0)) return 0.0f;
    return static_cast<float>(std::min(percent, 100.0) / 100.0);
}
}  // namespace

void LayerPropertiesViewModel::SetSelectedLayerOpacityPercent(double percent) {
    auto* row = layers_.SelectedLayer();
    if (!row) return;
    row->SetOpacity(UnitFromPercent(percent));
    // The value is read back from the row instead of reusing the argument, so a request for 250 is
    // announced as what the row now holds.
    Announce("SelectedLayerOpacityPercent", SelectedLayerOpacityPercent());
}

void LayerPropertiesViewModel::SetSelectedLayerFillPercent(double percent) {
    auto* row = layers_.SelectedLayer();
    if (!row) return;
    row->SetFillOpacity(UnitFromPercent(percent));
    Announce("SelectedLayerFillPercent", SelectedLayerFillPercent());
}

void LayerPropertiesViewModel::SetSelectedLayerBlendMode(BlendMode mode) {
    auto* row = layers_.SelectedLayer();
    if (!row) return;
    // The mode is replaced before it reaches the row, and the announcement below then moves the
    // control from pass-through to what was stored.
    if (mode == BlendMode::PassThrough && !row->IsGroup()) mode = BlendMode::Normal;
    row->SetBlendMode(mode);
    Announce("SelectedLayerBlendMode", static_cast<double>(SelectedLayerBlendMode()));
}

const std::string& LayerPropertiesViewModel::SelectedLayerName() const {
    // A reference is returned, so the empty name needs storage that outlives the call.
    static const std::string none;
    const auto* row = layers_.SelectedLayer();
    return row ? row->Name() : none;
}

std::string LayerPropertiesViewModel::SelectedLayerSize() const {
    const auto* row = layers_.SelectedLayer();
    if (!row) return {};
    return std::to_string(row->Width()) + "\u00D7" + std::to_string(row->Height());
}

bool LayerPropertiesViewModel::SelectedLayerVisible() const {
    const auto* row = layers_.SelectedLayer();
    return row && row->Visible();
}

void LayerPropertiesViewModel::SetSelectedLayerVisible(bool visible) {
    auto* row = layers_.SelectedLayer();
    // An unchanged value returns without an announcement, unlike in the other setters, and makes
    // no second write to the row.
    if (!row || row->Visible() == visible) return;
    row->SetVisible(visible);
    Announce("SelectedLayerVisible", SelectedLayerVisible());
}

const std::vector<BlendMode>& LayerPropertiesViewModel::BlendModeOptions() {
    // Built on the first call and shared afterwards, so the returned reference stays valid.
    static const std::vector<BlendMode> options(BlendModes::All.begin(), BlendModes::All.end());
    return options;
}

}  // namespace zamo
