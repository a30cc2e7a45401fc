/*
 * Holds the slider values of one adjustment, previews them on the layer and applies them on
 * request. A changed value is stored, rendered by the live preview and then announced to the view.
 * Apply stops the preview, puts the pixels back and runs the filter with history, while the other
 * ways out only put the pixels back. Once closed_ is set, previews, Apply and CloseForHost do
 * nothing more. RunAdjustmentDialog wraps all this into one awaitable call.
 */
#include "shell/filters/AdjustmentsDialogModel.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "core/Errors.h"
#include "core/NumberText.h"
#include "core/Numerics.h"
#include "engine/FilterParameterParser.h"
#include "shell/engine/EngineService.h"
#include "shell/filters/FilterLivePreview.h"
#include "shell/startup/ApplicationDialogHost.h"

namespace zamo {

AdjustmentsDialogModel::AdjustmentsDialogModel(AdjustmentSchema schema, std::shared_ptr<EngineService> engine,
                                               IUiDispatcher* ui)
    : schema_(std::move(schema)), engine_(std::move(engine)) {
    // One value per parameter in the same order; a slider's index is used for both lists from here
    // on.
    for (const AdjustmentParam& param : schema_.Params) values_.push_back(param.DefaultValue);
    if (!engine_) return;
    // No debounce: each slider step previews from the copy as soon as the
    // frame before it is done.
    preview_ = std::make_unique<FilterLivePreview>(
        engine_, ui, std::chrono::milliseconds(0), schema_.FilterId,
        [this] { return FilterParameterParser::ParseOrNull(ParametersText()).value_or(JsonValue::Object({})); },
        [this] { return previewEnabled_; });
    // The defaults are shown at opening, because they need not be neutral: posterize starts at 4
    // levels.
    UpdatePreview();
}

AdjustmentsDialogModel::~AdjustmentsDialogModel() = default;

double AdjustmentsDialogModel::PreferredHeight(const AdjustmentSchema& schema, bool hasEngine) {
    return 120.0 + 72.0 * static_cast<double>(schema.Params.size()) + (hasEngine ? 44.0 : 0.0);
}

std::string AdjustmentsDialogModel::FormatValue(double value, int32_t step) {
    if (step <= 0) return std::to_string(SaturateToInt32(std::nearbyint(value)));
    return FormatFixed(value, std::min(step, 3));
}

// The hue range of 360 gives a tick every 7.2.
double AdjustmentsDialogModel::TickFrequency(const AdjustmentParam& param) {
    return (param.Maximum - param.Minimum) / 50.0;
}

void AdjustmentsDialogModel::SetValue(size_t index, double value) {
    const AdjustmentParam& param = schema_.Params.at(index);
    // NaN would pass through clamp and differ from itself in the test below, so it would count as
    // a change every time.
    if (std::isnan(value)) return;
    value = std::clamp(value, param.Minimum, param.Maximum);
    if (values_[index] == value) return;
    values_[index] = value;
    UpdatePreview();
    ValuesChanged.Emit();
}

void AdjustmentsDialogModel::ResetValues() {
    std::vector<double> defaults;
    for (const AdjustmentParam& param : schema_.Params) defaults.push_back(param.DefaultValue);
    if (values_ == defaults) return;
    values_ = std::move(defaults);
    UpdatePreview();
    ValuesChanged.Emit();
}

std::string AdjustmentsDialogModel::ValueText(size_t index) const {
    return FormatValue(values_.at(index), schema_.Params.at(index).Step);
}

void AdjustmentsDialogModel::SetPreviewEnabled(bool on) {
    if (previewEnabled_ == on) return;
    previewEnabled_ = on;
    UpdatePreview();
}

std::string AdjustmentsDialogModel::ParametersText() const { return AdjustmentSchemas::ToJson(schema_, values_); }

void AdjustmentsDialogModel::UpdatePreview() {
    if (preview_ && !closed_) preview_->Render();
}

void AdjustmentsDialogModel::Apply() {
    if (closed_) return;
    if (!applyError_.empty()) {
        applyError_.clear();
        ErrorChanged.Emit();
    }
    if (engine_) {
        // The real application starts from the pixels of the moment of
        // opening, so the preview leaves no trace.
        preview_->Stop();
        preview_->Restore();
        // Counted after the restore and before the filter, so a failure can cut away just what the
        // filter added.
        const int32_t entries = engine_->HistoryLen();
        try {
            const std::optional<JsonValue> parameters = FilterParameterParser::ParseOrNull(ParametersText());
            engine_->ApplyFilter(schema_.FilterId, parameters ? &*parameters : nullptr);
        } catch (const std::exception& error) {
            engine_->TruncateHistoryTo(entries);
            preview_->Restore();
            applyError_ = error.what();
            ErrorChanged.Emit();
            return;
        }
        preview_->MarkApplied();
    }
    // Both flags are set before the events, so a handler that closes the dialog cannot put the
    // layer back.
    applied_ = true;
    closed_ = true;
    Confirmed.Emit(values_);
    RequestClose.Emit();
}

void AdjustmentsDialogModel::Cancel() {
    CloseForHost();
    RequestClose.Emit();
}

void AdjustmentsDialogModel::CloseForHost() {
    if (closed_) return;
    closed_ = true;
    if (!preview_) return;
    preview_->Stop();
    if (!applied_) preview_->Restore();
    preview_->Dispose();
}

Task<bool> RunAdjustmentDialog(IApplicationDialogHost& dialogs, const AdjustmentSchema& schema,
                               std::shared_ptr<EngineService> engine,
                               std::function<void(const std::vector<double>&)> confirmed, IUiDispatcher* ui) {
    auto model = std::make_shared<AdjustmentsDialogModel>(schema, std::move(engine), ui);
    bool answered = false;
    {
        // The handler refers to locals of this coroutine, so the subscription is confined to the
        // block and ends before they do.
        const ScopedSubscription answer(model->Confirmed, [&](const std::vector<double>& values) {
            answered = true;
            if (confirmed) confirmed(values);
        });
        co_await dialogs.ShowAdjustments(model);
    }
    model->CloseForHost();
    co_return answered;
}

}  // namespace zamo
