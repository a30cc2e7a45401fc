/*
 * Runs an adjustment layer's dialog: it holds the edited settings next to those found at opening,
 * previews changes on the layer through the engine, and on closing either records the result or
 * puts the opening settings back. Open builds the model, and controls are then addressed by their
 * index in the form. Values pass through SetValue, which rounds, clamps and previews. Apply,
 * Cancel and CloseForHost share closed_, so only the first of them to run decides the outcome.
 */
#include "shell/filters/AdjustmentLayerDialogModel.h"

#include <algorithm>
#include <cmath>

#include "document/Document.h"
#include "engine/EngineLayerList.h"
#include "shell/engine/EngineService.h"

namespace zamo {

std::shared_ptr<AdjustmentLayerDialogModel> AdjustmentLayerDialogModel::Open(std::shared_ptr<EngineService> engine,
                                                                             uint64_t layerId) {
    // A null engine, an unknown layer, a layer without an adjustment and a kind without a form all
    // end in a null result.
    const Layer* layer = engine ? engine->Document().GetLayerById(layerId) : nullptr;
    if (!layer || !layer->Adjustment) return nullptr;
    std::optional<AdjustmentLayerForm> form = AdjustmentLayerControls::FormFor(layer->Adjustment->Kind);
    if (!form) return nullptr;
    return std::make_shared<AdjustmentLayerDialogModel>(std::move(engine), layerId, *layer->Adjustment,
                                                        std::move(*form));
}

// Settings and Opened start as equal copies; their comparison later tells Apply whether there is
// anything to record.
AdjustmentLayerDialogModel::AdjustmentLayerDialogModel(std::shared_ptr<EngineService> engine, uint64_t layerId,
                                                       Adjustment own, AdjustmentLayerForm form)
    : engine_(std::move(engine)), layerId_(layerId), form_(std::move(form)), state_{own, own, 0} {}

int AdjustmentLayerDialogModel::PreferredHeight() const {
    // The title and the buttons, then each control's row.
    int height = 110;
    // Hue / Saturation, with three sliders and a switch, comes to 110 + 3 * 38 + 28 = 252.
    for (const AdjustmentControl& control : form_.Controls)
        height += control.Kind == AdjustmentControlKind::Switch ? 28 : 38;
    return height;
}

// at() throws std::out_of_range for an index outside the form.
double AdjustmentLayerDialogModel::Value(size_t index) const { return form_.Controls.at(index).Get(state_); }

std::pair<double, double> AdjustmentLayerDialogModel::Range(size_t index) const {
    const AdjustmentControl& control = form_.Controls.at(index);
    if (control.Range) return control.Range(state_);
    // Nine options give 0 to 8. The max keeps an empty list at 0 to 0, as subtracting 1 from an
    // unsigned 0 would wrap around.
    if (control.Kind == AdjustmentControlKind::Choice)
        return {0, static_cast<double>(std::max<size_t>(control.Options.size(), 1) - 1)};
    if (control.Kind == AdjustmentControlKind::Color) return {0, 0xFFFFFF};
    return {0, 1};
}

bool AdjustmentLayerDialogModel::IsEnabled(size_t index) const {
    const AdjustmentControl& control = form_.Controls.at(index);
    return !control.Enabled || control.Enabled(state_);
}

void AdjustmentLayerDialogModel::SetValue(size_t index, double value) {
    const AdjustmentControl& control = form_.Controls.at(index);
    // NaN would pass through the clamp and compare unequal to the current value, and so reach the
    // setter.
    if (std::isnan(value)) return;
    const auto [minimum, maximum] = Range(index);
    const double kept = std::clamp(std::nearbyint(value), minimum, maximum);
    // The value as shown changes nothing, also where a setting is kept finer
    // than its slider shows it.
    if (kept == Value(index)) return;
    // Compared after the setter has run, so that a control changing only the page triggers no
    // preview.
    const Adjustment before = state_.Settings;
    control.Set(state_, kept);
    if (state_.Settings != before && engine_)
        previewed_ = engine_->PreviewAdjustment(layerId_, state_.Settings) || previewed_;
    ValuesChanged();
}

// Works on the settings only; the page shown stays where it is.
void AdjustmentLayerDialogModel::ResetValues() {
    if (closed_) return;
    const Adjustment neutral = EngineLayerList::NeutralAdjustment(state_.Settings.Kind);
    if (neutral == state_.Settings) return;
    state_.Settings = neutral;
    if (engine_) previewed_ = engine_->PreviewAdjustment(layerId_, state_.Settings) || previewed_;
    ValuesChanged();
}

std::string AdjustmentLayerDialogModel::ValueText(size_t index) const {
    // The cast drops the decimals std::to_string would print for a double, giving "12" instead of
    // "12.000000".
    return std::to_string(static_cast<long long>(Value(index)));
}

uint32_t AdjustmentLayerDialogModel::Color(size_t index) const {
    // Form colours carry no alpha, so full opacity is added here and SetColor strips it again.
    return 0xFF000000u | (static_cast<uint32_t>(Value(index)) & 0xFFFFFFu);
}

void AdjustmentLayerDialogModel::SetColor(size_t index, uint32_t argb) {
    SetValue(index, static_cast<double>(argb & 0xFFFFFFu));
}

std::vector<uint32_t> AdjustmentLayerDialogModel::GradientColors() const {
    return AdjustmentLayerControls::GradientColors(state_.Settings);
}

void AdjustmentLayerDialogModel::Apply() {
    if (closed_) return;
    // Settings equal to the opening ones record nothing. Otherwise the preview is undone first, so
    // that SetAdjustment starts from the opening settings.
    if (state_.Settings != state_.Opened && engine_) {
        // The layer shows the settings already; the entry records them.
        Restore();
        applied_ = engine_->SetAdjustment(layerId_, state_.Settings, form_.Title);
    }
    // Set before the close request, so a host that answers by calling CloseForHost returns early
    // there and does not undo what was applied.
    closed_ = true;
    RequestClose();
}

void AdjustmentLayerDialogModel::Cancel() {
    CloseForHost();
    RequestClose();
}

// Discards the edits without requesting a close, for a host that is closing already; Cancel adds
// the request.
void AdjustmentLayerDialogModel::CloseForHost() {
    if (closed_) return;
    closed_ = true;
    Restore();
}

void AdjustmentLayerDialogModel::Restore() {
    // Skipped when no preview succeeded, as the layer then still has its opening settings.
    if (previewed_ && engine_) engine_->PreviewAdjustment(layerId_, state_.Opened);
    previewed_ = false;
}

}  // namespace zamo
