#pragma once

#include <string>
#include <vector>

#include "core/Event.h"
#include "shell/canvas/CropAspect.h"
#include "shell/main/FeatureViewModel.h"

namespace zamo {

struct AppPreferencesData;
class ToolsViewModel;

// The crop tool's options, one row each:
//     P(Type, Name, Default, Hook, AfterChanged)
// CropRatio is one of CropRatioOptions(); the width and height are the
// custom pair's; swapped turns the ratio portrait for landscape.
#define ZAMO_CROP_SETTINGS_PROPERTIES(P)                                         \
    P(std::string, CropRatio, std::string("Free"), OnCropShapeChanged, NoAction) \
    P(double, CropRatioWidth, 7.0, OnCropShapeChanged, NoAction)                 \
    P(double, CropRatioHeight, 5.0, OnCropShapeChanged, NoAction)                \
    P(bool, CropRatioSwapped, false, OnCropShapeChanged, NoAction)               \
    P(bool, CropStraighten, false, NoHook, NoAction)

// The crop tool's section of the options: the ratio a crop rectangle keeps
// (free, the canvas's own, a fixed pair or a custom one, each turned
// portrait for landscape when swapped) and the straighten mode.
class CropSettingsViewModel final : public FeatureViewModel {
public:
    CropSettingsViewModel(EditorContext& context, const ToolsViewModel& tools)
        : FeatureViewModel(context), tools_(tools) {}

    ZAMO_REGISTERED_PROPERTIES(ZAMO_CROP_SETTINGS_PROPERTIES)

public:
    void Register(BindingRegistry& registry) override;

    // Free, Original, the fixed pairs as "W:H", Custom.
    static const std::vector<std::string>& CropRatioOptions();
    // The chosen ratio for the canvas; an unknown choice is free.
    CropAspect BuildCropAspect() const;
    // The crop tool is the current tool and the custom pair is chosen.
    bool IsCropCustomRatioVisible() const;
    // Any change of the ratio, for the active canvas to reshape its pending
    // rectangle.
    Event<> CropRatioChanged;

    // The ratio, the custom pair and the orientation last chosen, kept with
    // the preferences; a choice the list does not hold is free, and a pair
    // the options box cannot show is brought into its range.
    void RestorePreferences(const AppPreferencesData& record);
    void StorePreferences(AppPreferencesData& record) const;

private:
    void OnCropShapeChanged(const auto&) {
        CropRatioChanged();
        Context().SavePreferences();
    }

    const ToolsViewModel& tools_;
};

}  // namespace zamo
