#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "filter/LensProfile.h"
#include "shell/mvvm/ObservableObject.h"
#include "shell/mvvm/PropertyDefaults.h"
#include "shell/mvvm/RelayCommand.h"

namespace zamo {

class EngineService;
class I18nService;

#define ZAMO_LENS_CORRECTION_PROPERTIES(P)                                       \
    P(int32_t, SelectedProfileIndex, 0, OnSelectedProfileIndexChanged, NoAction) \
    P(double, FocalLength35mm, 35.0, OnFocalLength35mmChanged, NoAction)         \
    P(double, K1, 0.0, OnCoefficientChanged, NoAction)                           \
    P(double, K2, 0.0, OnCoefficientChanged, NoAction)                           \
    P(double, P1, 0.0, OnCoefficientChanged, NoAction)                           \
    P(double, P2, 0.0, OnCoefficientChanged, NoAction)                           \
    P(double, Scale, 1.0, OnCoefficientChanged, NoAction)                        \
    P(std::string, StatusMessage, std::string(), NoHook, NoAction)               \
    P(bool, HasError, false, NoHook, NoAction)                                   \
    P(bool, IsUnavailable, false, NoHook, NoAction)

// The lens correction dialog: a generic profile from the 35 mm focal length
// (index 0) or four manual coefficients (index 1), and an output scale.
// There is no lens-distortion render path, so Apply only validates the
// settings against the document, keeps the profile and scale for the
// session and says so; it never changes pixels or history.
class LensCorrectionDialogViewModel final : public ObservableObject {
public:
    static constexpr double MaxCoefficient = 2.0;
    static constexpr double MinScale = 0.1;
    static constexpr double MaxScale = 4.0;

    // No engine: Apply reports that there is no document.
    LensCorrectionDialogViewModel(std::shared_ptr<EngineService> engine, I18nService& i18n);

    ZAMO_OBSERVABLE_PROPERTIES(ZAMO_LENS_CORRECTION_PROPERTIES)

public:
    bool IsGenericProfile() const { return SelectedProfileIndex() == 0; }
    // The profile's name (or "Invalid profile"), " · scale ", the scale and "×".
    // The scale in the language's culture ("2,35" in German).
    std::string ProfileSummary(std::string_view language = "en") const;

    // The first failing rule's message in `error`.
    bool TryValidate(std::string& error) const;
    std::optional<LensProfile> TryBuildProfile(std::string& error) const;
    static bool IsCoefficientValid(double value);
    // Takes the generic coefficients for a finite positive focal length.
    void SyncGenericProfile();

    // Reset: the settings back at their defaults.
    void ResetValues();
    void Apply();
    void Cancel();
    RelayCommand<>& ApplyCommand() { return apply_; }
    RelayCommand<>& CancelCommand() { return cancel_; }
    Event<> RequestClose;

    const std::optional<LensProfile>& LastProfile() const { return lastProfile_; }
    double LastScale() const { return lastScale_; }

private:
    ZAMO_PROPERTY_DEFAULTS(ZAMO_LENS_CORRECTION_PROPERTIES)
    void OnSelectedProfileIndexChanged(int32_t index);
    void OnFocalLength35mmChanged(double focal);
    void OnCoefficientChanged(double) { OnPropertyChanged("ProfileSummary"); }

    std::shared_ptr<EngineService> engine_;
    I18nService& i18n_;
    std::optional<LensProfile> lastProfile_;
    double lastScale_ = 0;
    RelayCommand<> apply_;
    RelayCommand<> cancel_;
};

}  // namespace zamo
