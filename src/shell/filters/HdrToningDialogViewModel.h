#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "io/psd/PsdDialogRecords.h"
#include "shell/mvvm/ObservableObject.h"

namespace zamo {

// The settings of an HDR toning adjustment as the PSD HDR toning record
// holds them: a preset, a method and the six values the methods use, each
// kept in its range. The dialog receives existing settings and returns its
// result as that record; the model never touches a document.
class HdrToningDialogViewModel : public ObservableObject {
public:
    static constexpr std::array<std::string_view, 4> PresetOptions{"Linear", "Default", "High Contrast", "Custom"};
    static constexpr std::array<std::string_view, 4> MethodOptions{"Equalize Histogram", "Exposure and Gamma",
                                                                   "Highlight Compression", "Local Adaptation"};
    struct Range {
        double Min, Max;
    };
    static constexpr Range ExposureRange{-5, 5}, GammaRange{0.1, 5}, EdgeGlowRadiusRange{1, 100},
        EdgeGlowStrengthRange{0.1, 5}, DetailRange{0, 100}, ShadowHighlightRange{0, 100};

    HdrToningDialogViewModel();

    const std::string& SelectedPreset() const { return preset_; }
    // A new name is stored, announced, then applied as a preset.
    void SetSelectedPreset(const std::string& name);
    int32_t SelectedMethodIndex() const { return methodIndex_; }
    void SetSelectedMethodIndex(int32_t index);
    // The PSD method code of the selected method (0 exposure and gamma, 1
    // highlight compression, 2 equalize histogram, 3 local adaptation).
    uint32_t MethodId() const;
    bool IsExposureVisible() const { return methodIndex_ == 1 || methodIndex_ == 3; }
    bool IsGammaVisible() const { return IsExposureVisible(); }
    bool IsLocalAdaptationVisible() const { return methodIndex_ == 3; }

    // A change of no more than 0.0001, or not a number, is ignored; others
    // are clamped to the value's range.
    double Exposure() const { return exposure_; }
    void SetExposure(double v) { SetValue(exposure_, v, ExposureRange, "Exposure"); }
    double Gamma() const { return gamma_; }
    void SetGamma(double v) { SetValue(gamma_, v, GammaRange, "Gamma"); }
    double EdgeGlowRadius() const { return radius_; }
    void SetEdgeGlowRadius(double v) { SetValue(radius_, v, EdgeGlowRadiusRange, "EdgeGlowRadius"); }
    double EdgeGlowStrength() const { return strength_; }
    void SetEdgeGlowStrength(double v) { SetValue(strength_, v, EdgeGlowStrengthRange, "EdgeGlowStrength"); }
    double Detail() const { return detail_; }
    void SetDetail(double v) { SetValue(detail_, v, DetailRange, "Detail"); }
    double ShadowHighlight() const { return shadowHighlight_; }
    void SetShadowHighlight(double v) { SetValue(shadowHighlight_, v, ShadowHighlightRange, "ShadowHighlight"); }
    const std::string& StatusMessage() const { return status_; }
    void SetStatusMessage(const std::string& text);

    // The defaults ("Linear"), every name announced.
    void ResetToDefaults();
    // "Linear", "Default" and "High Contrast" set their values; any other
    // name changes nothing.
    void ApplyPreset(std::string_view name);
    psd::PsdHdrToning::Data BuildData() const;
    // Stored as given, unclamped; none resets to the defaults.
    void LoadFromData(const psd::PsdHdrToning::Data* data);

    // OK keeps BuildData as the result, Cancel none; both ask to close.
    void Confirm();
    void Cancel();
    bool Confirmed() const { return result_.has_value(); }
    const std::optional<psd::PsdHdrToning::Data>& Result() const { return result_; }
    Event<> RequestClose;

private:
    void SetValue(double& field, double value, Range range, std::string_view name);
    void NotifyMethodAndValues();

    std::string preset_ = "Linear";
    int32_t methodIndex_ = 0;
    double exposure_ = 0.23, gamma_ = 1, radius_ = 16, strength_ = 1, detail_ = 20, shadowHighlight_ = 30;
    std::string status_;
    std::optional<psd::PsdHdrToning::Data> result_;
};

}  // namespace zamo
