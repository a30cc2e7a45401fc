/*
 * Keeps one dialog's values and settles how it closes: edits go through SetValue, Parameters
 * builds the filter's object from them, and an accepted Apply or a Cancel raises RequestClose.
 */
#include "shell/filters/FilterParametersDialogViewModel.h"

#include <algorithm>
#include <cmath>

#include "core/Numerics.h"

namespace zamo {

// Keeps a reference to the row, which must outlive this object.
FilterParametersDialogViewModel::FilterParametersDialogViewModel(const FilterRow& row)
    : row_(row), applyCommand_([this] { Apply(); }), cancelCommand_([this] { Cancel(); }) {
    for (const FilterParam& param : row_.Params) values_.push_back(param.Default);
}

void FilterParametersDialogViewModel::SetValue(size_t index, double value) {
    const FilterParam& param = row_.Params.at(index);
    // std::clamp would pass NaN through, and the equality test below would never stop it.
    if (std::isnan(value)) return;
    value = std::clamp(value, param.Min, param.Max);
    if (param.Type != FilterParamType::Float) value = RoundHalfEven(value);
    if (values_[index] == value) return;
    values_[index] = value;
    ValueChanged.Emit(index);
}

void FilterParametersDialogViewModel::ResetValues() {
    // Raises ValueChanged once per value that differs from its default.
    for (size_t i = 0; i < row_.Params.size(); ++i) SetValue(i, row_.Params[i].Default);
}

JsonValue FilterParametersDialogViewModel::Parameters() const { return FilterRows::ParametersOf(row_, values_); }

void FilterParametersDialogViewModel::SetPreviewEnabled(bool on) {
    if (previewEnabled_ == on) return;
    previewEnabled_ = on;
    PreviewEnabledChanged.Emit();
}

void FilterParametersDialogViewModel::SetApplyError(std::string message) {
    if (applyError_ == message) return;
    applyError_ = std::move(message);
    ApplyErrorChanged.Emit();
}

void FilterParametersDialogViewModel::Apply() {
    if (applied_) return;
    // Cleared first, so the same refusal twice running still raises ApplyErrorChanged.
    SetApplyError({});
    if (applyCheck_) {
        std::string refusal = applyCheck_();
        if (!refusal.empty()) {
            SetApplyError(std::move(refusal));
            return;
        }
    }
    // Set before the event, so its handlers already see WasApplied true.
    applied_ = true;
    RequestClose.Emit();
}

void FilterParametersDialogViewModel::Cancel() { RequestClose.Emit(); }

}  // namespace zamo
