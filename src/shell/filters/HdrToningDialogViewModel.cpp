/*
 * Keeps the editable values of the HDR toning dialog and converts them to and from the PSD record.
 * The setters, presets and loading write the same fields and then announce property names, so
 * bound controls follow whichever path made the change. BuildData and LoadFromData mirror each
 * other: they pair the same values with the same record slots and translate the method index to
 * its code and back. Closing goes through Confirm or Cancel, which settle the result before they
 * emit RequestClose.
 */
#include "shell/filters/HdrToningDialogViewModel.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace zamo {

using psd::PsdHdrToning::Data;

HdrToningDialogViewModel::HdrToningDialogViewModel() { ResetToDefaults(); }

void HdrToningDialogViewModel::SetSelectedPreset(const std::string& name) {
    if (name == preset_) return;
    preset_ = name;
    OnPropertyChanged("SelectedPreset");
    ApplyPreset(name);
}

void HdrToningDialogViewModel::SetSelectedMethodIndex(int32_t index) {
    if (index == methodIndex_) return;
    methodIndex_ = index;
    OnPropertyChanged("SelectedMethodIndex");
    OnPropertyChanged("IsExposureVisible");
    OnPropertyChanged("IsGammaVisible");
    OnPropertyChanged("IsLocalAdaptationVisible");
    OnPropertyChanged("MethodId");
}

// The list order differs from the PSD codes: index 0 gives 2, index 1 gives 0 and index 2 gives 1.
// An index outside 0 to 3 falls back to 2. LoadFromData holds the reverse mapping, so the two must
// change together.
uint32_t HdrToningDialogViewModel::MethodId() const {
    static constexpr uint32_t codes[] = {2, 0, 1, 3};
    return methodIndex_ >= 0 && methodIndex_ < 4 ? codes[methodIndex_] : 2;
}

void HdrToningDialogViewModel::SetValue(double& field, double value, Range range, std::string_view name) {
    // NaN needs its own test because the difference test is false for it and std::clamp would pass
    // it through. The difference is taken before clamping: with exposure at 5, a request for 7 is
    // stored as 5 again but still announced, so a bound control can return to the limit.
    if (std::isnan(value) || std::abs(value - field) <= 0.0001) return;
    field = std::clamp(value, range.Min, range.Max);
    OnPropertyChanged(name);
}

void HdrToningDialogViewModel::SetStatusMessage(const std::string& text) {
    if (text == status_) return;
    status_ = text;
    OnPropertyChanged("StatusMessage");
}

void HdrToningDialogViewModel::NotifyMethodAndValues() {
    for (std::string_view name :
         {"SelectedMethodIndex", "MethodId", "IsExposureVisible", "IsGammaVisible", "IsLocalAdaptationVisible",
          "Exposure", "Gamma", "EdgeGlowRadius", "EdgeGlowStrength", "Detail", "ShadowHighlight"})
        OnPropertyChanged(name);
}

void HdrToningDialogViewModel::ResetToDefaults() {
    preset_ = "Linear";
    methodIndex_ = 0;
    exposure_ = 0.23;
    gamma_ = 1;
    radius_ = 16;
    strength_ = 1;
    detail_ = 20;
    shadowHighlight_ = 30;
    status_.clear();
    OnPropertyChanged("SelectedPreset");
    NotifyMethodAndValues();
    OnPropertyChanged("StatusMessage");
}

// Writes the fields directly, without the setters, so the announcements follow once the whole set
// is consistent. Storing the preset's name is left to the caller.
void HdrToningDialogViewModel::ApplyPreset(std::string_view name) {
    if (name == "Linear") {
        methodIndex_ = 0;
        exposure_ = 0.23;
        gamma_ = 1;
        radius_ = 16;
        strength_ = 1;
        detail_ = 20;
        shadowHighlight_ = 30;
    } else if (name == "Default") {
        // The edge glow and local adaptation values stay as they are.
        methodIndex_ = 1;
        exposure_ = 0;
        gamma_ = 1;
    } else if (name == "High Contrast") {
        methodIndex_ = 3;
        exposure_ = 0.5;
        gamma_ = 0.8;
        radius_ = 24;
        strength_ = 1.5;
        detail_ = 40;
        shadowHighlight_ = 50;
    } else {
        return;
    }
    NotifyMethodAndValues();
}

Data HdrToningDialogViewModel::BuildData() const {
    Data data;
    psd::PsdHdrToning::HdrtRecord& record = data.Record;
    record.Version = 3;
    record.Exposure = static_cast<float>(exposure_);
    record.Method = MethodId();
    record.PresetName = preset_;
    // The counts must match the lengths of the vectors below: two points, which form the straight
    // line from (0, 0) to (255, 255), and two corner flags.
    record.PointCount = 2;
    record.CornerCount = 2;
    record.Points = std::make_shared<const std::vector<psd::PsdHdrToning::HdrtPoint>>(
        std::vector<psd::PsdHdrToning::HdrtPoint>{{0, 0}, {255, 255}});
    record.CornerFlags = std::make_shared<const std::vector<uint8_t>>(std::vector<uint8_t>{1, 1});
    record.Reserved = std::make_shared<const std::vector<uint8_t>>(std::vector<uint8_t>(8, 0));
    record.Float1 = static_cast<float>(radius_);
    record.UInt1 = 1;
    record.UInt2 = 0;
    record.Float2 = static_cast<float>(strength_);
    psd::PsdHdrToning::HdrtExtraRecord extra;
    extra.Version = 6;
    extra.Float1 = static_cast<float>(detail_);
    extra.Float2 = static_cast<float>(shadowHighlight_);
    extra.Float3 = static_cast<float>(gamma_);
    extra.Reserved6 = std::make_shared<const std::vector<uint8_t>>(std::vector<uint8_t>(6, 0));
    data.Extra = extra;
    return data;
}

void HdrToningDialogViewModel::LoadFromData(const Data* data) {
    if (!data) {
        ResetToDefaults();
        return;
    }
    const psd::PsdHdrToning::HdrtRecord& record = data->Record;
    preset_ = record.PresetName.empty() ? "Custom" : record.PresetName;
    exposure_ = record.Exposure;
    switch (record.Method) {
        case 0: methodIndex_ = 1; break;
        case 1: methodIndex_ = 2; break;
        case 3: methodIndex_ = 3; break;
        default: methodIndex_ = 0; break;
    }
    radius_ = record.Float1;
    strength_ = record.Float2;
    // Without the extra record, detail, shadow/highlight and gamma keep the values they had before
    // loading.
    if (data->Extra) {
        detail_ = data->Extra->Float1;
        shadowHighlight_ = data->Extra->Float2;
        gamma_ = data->Extra->Float3;
    }
    OnPropertyChanged("SelectedPreset");
    NotifyMethodAndValues();
}

void HdrToningDialogViewModel::Confirm() {
    // Stored before the event so that a handler already sees Confirmed as true.
    result_ = BuildData();
    RequestClose.Emit();
}

void HdrToningDialogViewModel::Cancel() {
    result_.reset();
    RequestClose.Emit();
}

}  // namespace zamo
