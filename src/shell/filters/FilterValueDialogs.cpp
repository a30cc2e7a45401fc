/*
 * Holds the values of three filter dialogs and hands them out when the user accepts. Slider input
 * passes through a setter that clamps it before storing, and the text and integer getters derive
 * from the stored value. Ok runs the dialog's Confirm, which emits Confirmed with the current
 * values, and asks for the close only after that succeeds.
 */
#include "shell/filters/FilterValueDialogs.h"

#include <algorithm>
#include <cmath>

#include "core/JsonWriter.h"
#include "core/NumberText.h"
#include "core/Numerics.h"
#include "shell/i18n/CultureNumbers.h"

namespace zamo {

namespace {

// The slider's value inside its range; not a number keeps the old one.
double Clamped(double value, double low, double high, double old) {
    // The NaN test has to come first: comparisons with NaN are false, so std::clamp would hand it
    // back unchanged. Infinities do clamp, to the nearer end.
    return std::isnan(value) ? old : std::clamp(value, low, high);
}

}  // namespace

// Both commands capture this, so the object must stay at its address while they can run.
ValueDialogBase::ValueDialogBase() : ok_([this] { Ok(); }), cancel_([this] { Cancel(); }) {}

void ValueDialogBase::Ok() {
    // Listeners of Confirmed run before the close request; a false result leaves the dialog open.
    if (Confirm()) RequestClose.Emit();
}

// ---- Match Color ----

MatchColorDialogViewModel::MatchColorDialogViewModel(std::vector<std::string> sourceTitles)
    : titles_(std::move(sourceTitles)) {
    // With no sources the index is -1, which Confirm refuses.
    SelectedIndex_ = titles_.empty() ? -1 : 0;
}

bool MatchColorDialogViewModel::Confirm() {
    const int32_t index = SelectedIndex();
    if (index < 0 || static_cast<size_t>(index) >= titles_.size()) return false;
    Confirmed.Emit(index);
    return true;
}

std::string MatchColorDialogViewModel::ParametersJson(const LabStats& stats) {
    JsonWriter writer;
    writer.StartObject();
    writer.Key("l_mean").Double(stats.LMean).Key("l_std").Double(stats.LStd);
    writer.Key("a_mean").Double(stats.AMean).Key("a_std").Double(stats.AStd);
    writer.Key("b_mean").Double(stats.BMean).Key("b_std").Double(stats.BStd);
    writer.EndObject();
    return writer.Take();
}

// ---- Wavelet ----

WaveletDialogViewModel::WaveletDialogViewModel() = default;

void WaveletDialogViewModel::SetScales(double value) {
    SetScalesValue(Clamped(value, MinScales, MaxScales, ScalesValue()));
}

void WaveletDialogViewModel::SetStrength(double value) { SetStrengthValue(Clamped(value, 0, 1, StrengthValue())); }

int32_t WaveletDialogViewModel::Scales() const { return SaturateToInt32(ScalesValue()); }

std::string WaveletDialogViewModel::ScalesText() const { return std::to_string(Scales()); }

std::string WaveletDialogViewModel::StrengthText() const {
    // The stored strength is a fraction from 0 to 1, so 0.5 shows as 50%.
    return std::to_string(SaturateToInt32(StrengthValue() * 100)) + "%";
}

bool WaveletDialogViewModel::Confirm() {
    Confirmed.Emit(Scales(), Strength());
    return true;
}

// ---- Vectorize ----

VectorizeDialogViewModel::VectorizeDialogViewModel() = default;

void VectorizeDialogViewModel::SetThreshold(double value) {
    SetThresholdValue(Clamped(value, 0, 255, ThresholdValue()));
}

void VectorizeDialogViewModel::SetTolerance(double value) {
    SetToleranceValue(Clamped(value, MinTolerance, MaxTolerance, ToleranceValue()));
}

uint8_t VectorizeDialogViewModel::Threshold() const {
    // The setter's range of 0 to 255 fits the byte, so the mask leaves such a value as it is: 200
    // stays 200.
    return static_cast<uint8_t>(static_cast<uint32_t>(SaturateToInt32(ThresholdValue())) & 0xFFu);
}

std::string VectorizeDialogViewModel::ThresholdText() const { return std::to_string(Threshold()); }

std::string VectorizeDialogViewModel::ToleranceText(std::string_view language) const {
    return CultureNumbers::FormatFixed(language, ToleranceValue(), 1);
}

bool VectorizeDialogViewModel::Confirm() {
    Confirmed.Emit(Threshold(), Tolerance());
    return true;
}

// Properties are reset by name, so these strings must follow any renaming.
void WaveletDialogViewModel::ResetValues() { ResetProperties({"ScalesValue", "StrengthValue"}); }

void VectorizeDialogViewModel::ResetValues() { ResetProperties({"ThresholdValue", "ToleranceValue"}); }

}  // namespace zamo
