/*
 * Turns the chosen crop ratio into the CropAspect used by the canvas, and moves the ratio settings
 * to and from the preferences record. The choice is kept as text from a fixed list, which
 * BuildCropAspect interprets and RestorePreferences checks stored values against.
 */
#include "shell/tools/CropSettingsViewModel.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "shell/mvvm/BindingRegistry.h"
#include "shell/settings/AppPreferencesData.h"
#include "shell/tools/ToolsViewModel.h"

namespace zamo {

void CropSettingsViewModel::Register(BindingRegistry& registry) {
    using V = BindingValue;
    RegisterProperties(registry);
    registry.AddComputed("CropRatioOptions", [] { return V(CropRatioOptions()); });
    // The result depends on the two properties named below: the current tool comes from tools_,
    // the ratio from this object.
    registry.AddComputed("IsCropCustomRatioVisible", [this] { return V(IsCropCustomRatioVisible()); },
                         {"CurrentTool", "CropRatio"});
}

const std::vector<std::string>& CropSettingsViewModel::CropRatioOptions() {
    // The first entry is the fallback in RestorePreferences, and entries with a colon are parsed
    // as numbers by BuildCropAspect.
    static const std::vector<std::string> options = {"Free", "Original", "1:1", "4:3", "3:2", "16:9", "5:4", "Custom"};
    return options;
}

CropAspect CropSettingsViewModel::BuildCropAspect() const {
    CropAspect aspect;
    aspect.Swapped = CropRatioSwapped();
    const std::string& choice = CropRatio();
    if (choice == "Original") {
        aspect.Mode = CropAspect::Kind::Original;
    } else if (choice == "Custom") {
        aspect.Mode = CropAspect::Kind::Fixed;
        aspect.Width = CropRatioWidth();
        // "16:9" splits at index 2 into 16 and 9. "Free" has no colon, so the aspect keeps its
        // default mode.
        aspect.Height = CropRatioHeight();
    } else if (const size_t colon = choice.find(':'); colon != std::string::npos) {
        // "W:H" with whole numbers on both sides.
        int width = 0, height = 0;
        const char* text = choice.data();
        const auto [endWidth, widthError] = std::from_chars(text, text + colon, width);
        const auto [endHeight, heightError] = std::from_chars(text + colon + 1, text + choice.size(), height);
        // from_chars stops at the first character that is not part of a number, so the end
        // pointers are compared too: "4:3x" parses 3 but is not accepted.
        if (widthError == std::errc() && heightError == std::errc() && endWidth == text + colon &&
            endHeight == text + choice.size()) {
            aspect.Mode = CropAspect::Kind::Fixed;
            aspect.Width = width;
            aspect.Height = height;
        }
    }
    return aspect;
}

void CropSettingsViewModel::RestorePreferences(const AppPreferencesData& record) {
    const std::vector<std::string>& options = CropRatioOptions();
    const std::string choice = record.CropRatio.value_or("");
    SetCropRatio(std::ranges::find(options, choice) != options.end() ? choice : options.front());
    // The options box holds whole numbers from 1 to 9999.
    const auto term = [](double value, double fallback) {
        // The finite test comes first because clamp would let NaN through. 0.4 rounds to 0 and
        // becomes 1, while 12000 becomes 9999.
        return std::isfinite(value) ? std::clamp(std::round(value), 1.0, 9999.0) : fallback;
    };
    const AppPreferencesData defaults;
    SetCropRatioWidth(term(record.CropRatioWidth, defaults.CropRatioWidth));
    SetCropRatioHeight(term(record.CropRatioHeight, defaults.CropRatioHeight));
    SetCropRatioSwapped(record.CropRatioSwapped);
}

void CropSettingsViewModel::StorePreferences(AppPreferencesData& record) const {
    record.CropRatio = CropRatio();
    record.CropRatioWidth = CropRatioWidth();
    record.CropRatioHeight = CropRatioHeight();
    record.CropRatioSwapped = CropRatioSwapped();
}

bool CropSettingsViewModel::IsCropCustomRatioVisible() const {
    return tools_.CurrentTool() == ToolKind::Crop && CropRatio() == "Custom";
}

}  // namespace zamo
