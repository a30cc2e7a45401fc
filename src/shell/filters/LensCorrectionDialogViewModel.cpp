/*
 * Checks the lens correction inputs, turns them into a LensProfile and tells through status
 * properties how Apply ended. Profile index 0 derives the four coefficients from the focal length,
 * while index 1 takes them as entered. The change handlers keep the coefficients and the summary
 * in step with those inputs. Apply validates the numbers, builds the profile and then checks the
 * active layer, stopping at the first failure; it keeps the profile and scale but changes no
 * pixels.
 */
#include "shell/filters/LensCorrectionDialogViewModel.h"

#include <cmath>
#include <exception>

#include "core/NumberText.h"
#include "shell/engine/EngineService.h"
#include "shell/i18n/CultureNumbers.h"
#include "shell/i18n/I18nService.h"

namespace zamo {

namespace {

bool IsFinitePositive(double value) { return std::isfinite(value) && value > 0; }

}  // namespace

LensCorrectionDialogViewModel::LensCorrectionDialogViewModel(std::shared_ptr<EngineService> engine, I18nService& i18n)
    : engine_(std::move(engine)), i18n_(i18n), apply_([this] { Apply(); }), cancel_([this] { Cancel(); }) {
    SyncGenericProfile();
}

// The limit itself is accepted at either sign. The error texts below spell it out as 2, so they
// must follow a change of MaxCoefficient.
bool LensCorrectionDialogViewModel::IsCoefficientValid(double value) {
    return std::isfinite(value) && std::abs(value) <= MaxCoefficient;
}

// The first failing check supplies the message, and an empty message means success, so each branch
// must set a non-empty text. The focal length is checked for a manual lens too, although
// TryBuildProfile uses it only for the generic one.
bool LensCorrectionDialogViewModel::TryValidate(std::string& error) const {
    error.clear();
    if (SelectedProfileIndex() != 0 && SelectedProfileIndex() != 1)
        error = "Profile selection is invalid.";
    else if (!IsFinitePositive(FocalLength35mm()))
        error = "Focal length must be a finite positive number.";
    else if (!IsCoefficientValid(K1()))
        error = "K1 must be finite and at most 2 in magnitude.";
    else if (!IsCoefficientValid(K2()))
        error = "K2 must be finite and at most 2 in magnitude.";
    else if (!IsCoefficientValid(P1()))
        error = "P1 must be finite and at most 2 in magnitude.";
    else if (!IsCoefficientValid(P2()))
        error = "P2 must be finite and at most 2 in magnitude.";
    else if (!std::isfinite(Scale()) || Scale() < MinScale || Scale() > MaxScale)
        error = "Scale must be a finite number in 0.1..4.";
    return error.empty();
}

// ProfileSummary calls this without TryValidate, so the inputs are checked again here. Any index
// other than 0 is built as a manual lens; TryValidate is what rejects an index such as 2.
std::optional<LensProfile> LensCorrectionDialogViewModel::TryBuildProfile(std::string& error) const {
    error.clear();
    if (SelectedProfileIndex() != 0) {
        for (double c : {K1(), K2(), P1(), P2()}) {
            if (IsCoefficientValid(c)) continue;
            error = "Coefficients must be finite and at most 2 in magnitude.";
            return std::nullopt;
        }
        return LensProfile("Manual lens", K1(), K2(), P1(), P2());
    }
    if (!IsFinitePositive(FocalLength35mm())) {
        error = "Focal length must be a finite positive number.";
        return std::nullopt;
    }
    try {
        return LensProfile::Generic(FocalLength35mm());
    } catch (const std::exception& failure) {
        error = failure.what();
        return std::nullopt;
    }
}

std::string LensCorrectionDialogViewModel::ProfileSummary(std::string_view language) const {
    std::string error;
    const std::optional<LensProfile> profile = TryBuildProfile(error);
    return (profile ? profile->Name() : std::string("Invalid profile")) + " \u00B7 scale " +
           CultureNumbers::FormatTrimmed(language, Scale(), 2) + "\u00D7";
}

void LensCorrectionDialogViewModel::SyncGenericProfile() {
    if (!IsFinitePositive(FocalLength35mm())) return;
    const LensProfile generic = LensProfile::Generic(FocalLength35mm());
    SetK1(generic.K1());
    SetK2(generic.K2());
    SetP1(generic.P1());
    SetP2(generic.P2());
    OnPropertyChanged("ProfileSummary");
}

void LensCorrectionDialogViewModel::OnSelectedProfileIndexChanged(int32_t index) {
    OnPropertyChanged("IsGenericProfile");
    // Switching to the manual lens leaves the coefficients alone, so editing starts from the last
    // ones set.
    if (index == 0) SyncGenericProfile();
    // The summary names the manual lens from the choice on, not from the
    // next coefficient edit.
    OnPropertyChanged("ProfileSummary");
}

void LensCorrectionDialogViewModel::OnFocalLength35mmChanged(double) {
    if (IsGenericProfile()) SyncGenericProfile();
    // A focal length without a generic profile shows "Invalid profile" at once.
    OnPropertyChanged("ProfileSummary");
}

void LensCorrectionDialogViewModel::Apply() {
    // Clears the previous outcome first, so an old error or notice cannot remain beside the new
    // one.
    SetHasError(false);
    SetIsUnavailable(false);
    SetStatusMessage({});
    const auto fail = [this](const std::string& message) {
        SetHasError(true);
        SetStatusMessage(message);
    };
    std::string error;
    if (!TryValidate(error)) return fail(error);
    std::optional<LensProfile> profile = TryBuildProfile(error);
    if (!profile) return fail(error);
    if (!engine_) return fail(i18n_.GetString("Ui.LensCorrectionNoDocument"));
    // Both the layer's type and the data it holds must be raster; a missing layer or a paint lock
    // gives the same message.
    const Layer* layer = engine_->Document().ActiveLayerRef();
    // A transparency lock does not matter: nothing is painted.
    if (!layer || layer->Type != LayerType::Raster || !std::holds_alternative<RasterData>(layer->Data) ||
        engine_->IsLayerPaintLocked(layer->Id))
        return fail(i18n_.GetString("Ui.LensCorrectionNeedsRaster"));
    // Reached only when every check has passed, so a failed Apply keeps the profile and scale of
    // the last one that got this far.
    lastProfile_ = std::move(profile);
    lastScale_ = Scale();
    SetIsUnavailable(true);
    SetStatusMessage(i18n_.GetString("Ui.LensCorrectionUnavailable"));
}

void LensCorrectionDialogViewModel::Cancel() { RequestClose.Emit(); }

// The generic profile at the default focal length gives the coefficients,
// as at opening.
void LensCorrectionDialogViewModel::ResetValues() {
    ResetProperties({"SelectedProfileIndex", "FocalLength35mm"});
    SyncGenericProfile();
}

}  // namespace zamo
