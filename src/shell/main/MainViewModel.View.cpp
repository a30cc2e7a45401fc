/*
 * Runs the appearance and view controls of the main view model: theme, fonts, density, interface
 * scale, zoom, view rotation and the status bar texts. Commands check or step a value and hand it
 * to a property setter; the matching On...Changed hook then applies the side effects, so a value
 * written by a binding or by the preferences gets the same treatment as one from a command. Hooks
 * for scale, zoom and rotation set a corrected value again when the one they receive is out of
 * range. Readouts are computed on demand from the active engine and registered by name, and the
 * last two methods load and save these settings.
 */
#include <algorithm>
#include <cmath>

#include "core/NumberText.h"
#include "shell/canvas/CanvasZoomPresets.h"
#include "shell/engine/EngineService.h"
#include "shell/main/MainViewModel.h"
#include "shell/mvvm/IUiDispatcher.h"
#include "shell/settings/AppSettings.h"
#include "shell/theme/ApplicationResources.h"
#include "shell/theme/DensityManager.h"
#include "shell/theme/ThemeManager.h"
#include "shell/theme/TypographyManager.h"
#include "shell/tools/ToolsViewModel.h"

namespace zamo {

namespace {

constexpr double MinimumZoom = 0.05, MaximumZoom = 32;

// The result is a view into the caller's characters, so it must not outlive them.
std::string_view TrimSpace(std::string_view s) {
    const auto b = s.find_first_not_of(" \t\r\n\v\f");
    // Text that is empty or all white space ends here; without this the substr below would be
    // given npos as its start and throw.
    if (b == std::string_view::npos) return {};
    // The length counts both ends: for two spaces, "150" and one space, the first kept index is 2
    // and the last is 4, so 4 - 2 + 1 = 3 characters remain.
    return s.substr(b, s.find_last_not_of(" \t\r\n\v\f") - b + 1);
}

}  // namespace

// ---- Theme ----

void MainViewModel::SetTheme(const std::string& presetKey) {
    const ThemePreset* preset = ThemePresets::FromKey(presetKey);
    // An unknown key leaves the theme, the remembered key and the preferences untouched.
    if (!preset) return;
    // The preset is applied before the dark flag changes, because the flag's hook announces the
    // variant change and listeners should find the new preset in place by then.
    ThemeManager::Apply(*preset);
    SetIsDarkTheme(!preset->IsLight);
    // The key has to be stored before the save, since StoreViewPreferences copies it into the
    // record.
    selectedThemeKey_ = preset->Key;
    SaveAppPreferences();
}

void MainViewModel::SetDarkTheme() { SetTheme(ThemePresets::StudioDark.Key); }
void MainViewModel::SetLightTheme() { SetTheme(ThemePresets::StudioLight.Key); }

// The choice rests on light or dark, not on the preset in use: from any light preset this goes to
// StudioDark, and toggling again gives StudioLight rather than the preset the user started from.
void MainViewModel::ToggleTheme() {
    if (IsDarkTheme())
        SetLightTheme();
    else
        SetDarkTheme();
}

// Returns true only when it applied the default. It neither records a key nor saves the
// preferences itself, so the theme still counts as unchosen afterwards and a later call applies
// the default again.
bool MainViewModel::ApplyDefaultAppearanceIfUnchosen() {
    if (!selectedThemeKey_.empty()) return false;
    ThemeManager::Apply(ThemePresets::StudioDark);
    SetIsDarkTheme(true);
    return true;
}

void MainViewModel::OnIsDarkThemeChanged(bool value) {
    // There may be no current resources object; the variant and the converter refresh are then
    // skipped, while the theme manager is still told of the change.
    if (ApplicationResources* resources = ApplicationResources::Current()) {
        resources->SetRequestedThemeVariant(value ? ThemeVariant::Dark : ThemeVariant::Light);
        NotifyThemeSensitiveConverters();
    }
    ThemeManager::NotifyVariantChange();
}

void MainViewModel::NotifyThemeSensitiveConverters() {
    // The values of these properties are the same as before. Announcing them anyway makes their
    // bindings evaluate again, so that results which depend on the theme are produced anew.
    for (std::string_view name : {"CurrentTool", "SelectedColorTab", "SelectedLayerKindFilter"})
        OnPropertyChanged(name);
}

// ---- Typography and density ----

void MainViewModel::OnUiFontFamilyKeyChanged(const std::string& value) {
    // Apply takes the whole typography set, so each of the three font hooks passes its own new
    // value and reads the other two from their properties.
    TypographyManager::Apply(value, UiFontSize(), PanelFontSize());
    SaveAppPreferencesUnlessLoading();
}

void MainViewModel::OnUiFontSizeChanged(double value) {
    TypographyManager::Apply(UiFontFamilyKey(), value, PanelFontSize());
    SaveAppPreferencesUnlessLoading();
}

void MainViewModel::OnPanelFontSizeChanged(double value) {
    TypographyManager::Apply(UiFontFamilyKey(), UiFontSize(), value);
    SaveAppPreferencesUnlessLoading();
}

void MainViewModel::OnSetUiDensity(const std::string& density) {
    // The comparison is exact and case-sensitive; any other text is ignored without a status
    // message. This check guards the command only, as the property setter can be reached without
    // it.
    if (density != DensityManager::Compact && density != DensityManager::Comfortable) return;
    SetUiDensity(density);
    SetStatusMessage(i18n_.GetString("Code.Status.UIDensity0", std::vector<std::string>{density}));
}

void MainViewModel::OnUiDensityChanged(const std::string& value) {
    DensityManager::Apply(value);
    // These names are computed from the density and have no setter of their own to announce them,
    // so a new value derived from density belongs in this list too.
    for (std::string_view name : {"IsUiDensityCompact", "IsUiDensityComfortable", "SwatchForegroundSize",
                                  "SwatchBackgroundSize", "SwatchGridSize"})
        OnPropertyChanged(name);
    SaveAppPreferencesUnlessLoading();
}

// While the flag is set, the hooks still apply their effects but write nothing, which keeps a
// half-restored set of values from replacing the stored preferences.
void MainViewModel::SaveAppPreferencesUnlessLoading() {
    if (!suppressPreferenceSave_) SaveAppPreferences();
}

// ---- Interface scale ----

int MainViewModel::UiScalePercent() const { return int(std::nearbyint(UiScale() * 100)); }

void MainViewModel::ApplyUiScale(double requested) {
    // A value that is not a number keeps the current scale: the scale
    // multiplies every size on screen and must stay usable.
    if (!std::isfinite(requested)) requested = UiScale();
    // Rounding to hundredths stops repeated steps from gathering floating-point residue: 1.1 + 0.1
    // gives 1.2000000000000002, which becomes 1.2 here. The clamp comes after the rounding, so the
    // limits have the last word.
    const double rounded = std::round(requested * 100) / 100;
    SetUiScale(std::clamp(rounded, AppSettings::UiScaleMinimum, AppSettings::UiScaleMaximum));
    // The percentage is read back from the property, so the message shows the scale really in
    // force and not the one requested. UiScalePercent rounds to the nearest integer because a
    // plain cast would cut 1.15 * 100 = 114.99999999999999 down to 114.
    SetStatusMessage(
        i18n_.GetString("Code.Status.InterfaceScale0", std::vector<std::string>{std::to_string(UiScalePercent())}));
}

void MainViewModel::UiScaleIncrease() { ApplyUiScale(UiScale() + AppSettings::UiScaleStep); }
void MainViewModel::UiScaleDecrease() { ApplyUiScale(UiScale() - AppSettings::UiScaleStep); }
void MainViewModel::UiScaleReset() { ApplyUiScale(AppSettings::UiScaleDefault); }

void MainViewModel::OnUiScaleChanged(double value) {
    // Unlike ApplyUiScale, which keeps the current scale, this hook falls back to the default for
    // NaN or infinity, because the property already holds the bad value by now.
    const double usable = std::isfinite(value)
                              ? std::clamp(value, AppSettings::UiScaleMinimum, AppSettings::UiScaleMaximum)
                              : AppSettings::UiScaleDefault;
    // Setting the corrected value runs this hook again with a usable number, and that inner run
    // does the saving and notifying. Returning here keeps the rejected value out of the
    // preferences. NaN compares unequal to everything, so it takes this path as well.
    if (usable != value) return SetUiScale(usable);
    SaveAppPreferencesUnlessLoading();
    for (std::string_view name : {"UiScalePercent", "CanIncreaseUiScale", "CanDecreaseUiScale"})
        OnPropertyChanged(name);
}

// ---- Zoom ----

bool MainViewModel::TryParseZoomPercent(std::string_view text, double& percent) {
    // The output is written even on failure, so a caller that gets false finds 0 and not its
    // earlier value.
    percent = 0;
    std::string_view t = TrimSpace(text);
    while (!t.empty() && t.back() == '%') t.remove_suffix(1);
    // The second trim removes space that stood before the sign: "250 %" becomes "250 " once the
    // sign is gone, then "250". The loop above takes off several signs in a row, so "250%%" parses
    // as well.
    t = TrimSpace(t);
    if (t.empty()) return false;
    const std::optional<double> value = ParseFloatInvariant(t);
    if (!value || !std::isfinite(*value)) return false;
    // A number outside the range is pulled to the nearest limit and still counts as success: "1"
    // gives 5 and "9000" gives 3200. Only text that does not parse to a finite number fails.
    percent = std::clamp(*value, 5.0, 3200.0);
    return true;
}

bool MainViewModel::TrySetZoomPercent(std::string_view text) {
    double percent = 0;
    if (!TryParseZoomPercent(text, percent)) return false;
    // Nothing changes until the text has parsed. The mode switches to Manual before the zoom is
    // written, so the zoom hook and its listeners already see the manual mode.
    SetCanvasZoomMode(CanvasCameraMode::Manual);
    SetCanvasZoom(std::clamp(percent / 100, MinimumZoom, MaximumZoom));
    return true;
}

// Reports the outcome in the status bar, which TrySetZoomPercent leaves to its caller. On success
// the message uses the formatted text refreshed by the zoom hook, so "9000" is reported as 3200%.
void MainViewModel::SetZoomPercent(const std::string& text) {
    if (TrySetZoomPercent(text))
        SetStatusMessage(i18n_.GetString("Code.Status.Zoom0", std::vector<std::string>{ZoomPercentText()}));
    else
        SetStatusMessage(
            i18n_.GetString("Code.Status.ZoomExpectsAPercentageBetween5And3200Got0", std::vector<std::string>{text}));
}

// The result is dropped on purpose of the signature: a preset that does not parse changes nothing
// and shows no message, unlike SetZoomPercent.
void MainViewModel::ApplyZoomPreset(const std::string& preset) { TrySetZoomPercent(preset); }

void MainViewModel::ZoomIn() {
    SetCanvasZoomMode(CanvasCameraMode::Manual);
    // The clamp holds the preset step to the same limits as typed zooms, whatever step the preset
    // list returns.
    SetCanvasZoom(std::clamp(CanvasZoomPresets::Next(CanvasZoom()), MinimumZoom, MaximumZoom));
}

void MainViewModel::ZoomOut() {
    SetCanvasZoomMode(CanvasCameraMode::Manual);
    SetCanvasZoom(std::clamp(CanvasZoomPresets::Previous(CanvasZoom()), MinimumZoom, MaximumZoom));
}

void MainViewModel::ZoomFit() {
    SetCanvasZoomMode(CanvasCameraMode::Fit);
    // The counter makes every request a new value. With the mode alone, asking for a fit while
    // already in Fit mode would change nothing that an observer could react to.
    SetCanvasFitRequest(CanvasFitRequest() + 1);
}

void MainViewModel::ZoomActualPixels() { SetCanvasZoomMode(CanvasCameraMode::ActualPixels); }

void MainViewModel::OnCanvasZoomChanged(double value) {
    // Whoever writes the zoom (a binding, a stored camera), it stays a usable
    // factor: never zero, negative, NaN or infinite.
    const double usable = std::isfinite(value) ? std::clamp(value, MinimumZoom, MaximumZoom) : 1.0;
    // The inner set runs this hook again with the usable factor, and the text and notifications
    // come from that run: a write of 100 becomes 32 and shows "3200%". The second run finds the
    // value unchanged by the clamp, so the recursion ends there.
    if (usable != value) return SetCanvasZoom(usable);
    SetZoomPercentText(FormatFixed(value * 100, 0) + "%");
    OnPropertyChanged("TitleBarZoomText");
    // The title change is posted to the dispatcher instead of being raised inside the zoom change;
    // with no dispatcher it is not raised here at all.
    if (ui_)
        ui_->Post([this, alive = alive_] {
            // The posted call may run after the view model is gone. The lambda holds its own copy
            // of the alive handle and must test it before it touches any member.
            if (*alive) OnPropertyChanged("Title");
        });
}

// IsFitMode is computed from the mode, so it needs its own notification.
void MainViewModel::OnCanvasZoomModeChanged(CanvasCameraMode) { OnPropertyChanged("IsFitMode"); }

// ---- View rotation ----

double MainViewModel::NormalizeViewRotation(double value) {
    // NaN and infinity have no remainder to work with, so they become an unrotated view.
    if (!std::isfinite(value)) return 0;
    // The result lies above -180 and up to 180 inclusive, so each direction has one
    // representation. fmod keeps the sign of its input: 190 becomes -170, -190 becomes 170, 540
    // becomes 180, and -180 is moved to 180 by the last test.
    double r = std::fmod(value, 360.0);
    if (r > 180) r -= 360;
    if (r <= -180) r += 360;
    return r;
}

void MainViewModel::RotateViewLeft() {
    SetCanvasViewRotation(NormalizeViewRotation(CanvasViewRotation() - ViewRotationStepDegrees));
}

void MainViewModel::RotateViewRight() {
    // Stepping past the half turn wraps around: 180 + 15 = 195 is stored as -165.
    SetCanvasViewRotation(NormalizeViewRotation(CanvasViewRotation() + ViewRotationStepDegrees));
}

void MainViewModel::ResetViewRotation() { SetCanvasViewRotation(0); }

void MainViewModel::OnCanvasViewRotationChanged(double value) {
    const double normalized = NormalizeViewRotation(value);
    // A normalized angle normalizes to itself, so the second run of the hook stops here. NaN fails
    // the equality and is replaced by 0.
    if (!(normalized == value)) SetCanvasViewRotation(normalized);
}

// ---- Status bar readouts ----

std::string MainViewModel::CanvasDimensionsText() const {
    const auto engine = ActiveEngine();
    // With no active engine the text is empty, and the mode and depth readouts below follow the
    // same rule.
    if (!engine) return {};
    return std::to_string(engine->CanvasWidth()) + "×" + std::to_string(engine->CanvasHeight()) + " px";
}

std::string MainViewModel::ImageModeLabel(ColorMode mode) {
    switch (mode) {
        case ColorMode::Rgb: return "RGB";
        case ColorMode::Grayscale: return "Grayscale";
        case ColorMode::Indexed: return "Indexed";
        case ColorMode::Bitmap: return "Bitmap";
        case ColorMode::Cmyk: return "CMYK";
        case ColorMode::Multichannel: return "Multichannel";
        case ColorMode::Duotone: return "Duotone";
        case ColorMode::Lab: return "Lab";
    }
    // Reached by a value without a label above; its number is shown so that the readout is not
    // blank. The switch has no default, which lets compilers warn when an enumerator is added
    // without a label.
    return std::to_string(int32_t(mode));
}

std::string MainViewModel::ActiveImageModeText() const {
    const auto engine = ActiveEngine();
    return engine ? ImageModeLabel(engine->Engine().GetDocument().ColorMode) : std::string();
}

std::string MainViewModel::ActiveImageBitDepthText() const {
    const auto engine = ActiveEngine();
    if (!engine) return {};
    switch (engine->Engine().GetDocument().BitsPerChannel) {
        case BitsPerChannel::Sixteen: return "16-bit";
        case BitsPerChannel::ThirtyTwo: return "32-bit";
        // Every depth other than the two above is labelled 8-bit, so a new depth needs its own
        // case here.
        default: return "8-bit";
    }
}

std::string MainViewModel::ActiveImageModeChipText() const {
    const std::string mode = ActiveImageModeText();
    // An empty mode means there is no active engine, so the separator is not shown alone;
    // otherwise the text looks like "RGB · 8-bit".
    return mode.empty() ? mode : mode + " · " + ActiveImageBitDepthText();
}

std::string MainViewModel::ActiveImageModeBadgeText() const {
    const std::string mode = ActiveImageModeText();
    if (mode.empty()) return mode;
    std::string depth = ActiveImageBitDepthText();
    // Drops the four characters of "-bit", so "16-bit" becomes "16" and the badge reads "RGB/16".
    // The size test keeps the subtraction from wrapping below zero.
    if (depth.size() > 3 && depth.ends_with("-bit")) depth.resize(depth.size() - 4);
    return mode + "/" + depth;
}

bool MainViewModel::IsImageMode(ColorMode mode) const {
    const auto engine = ActiveEngine();
    // Without an active engine the answer is false for every mode.
    return engine && engine->Engine().GetDocument().ColorMode == mode;
}

void MainViewModel::SetCursorPositionText(std::string text) {
    // Repeated reports of the same position stop here and cause no notifications.
    if (text == cursorPositionText_) return;
    // This is raised while the old text is still in place and its counterpart after the
    // assignment, so the order of the three statements matters to listeners.
    OnPropertyChanging("CursorPositionText");
    cursorPositionText_ = std::move(text);
    OnPropertyChanged("CursorPositionText");
}

void MainViewModel::UpdateCursorCoordinates(int32_t x, int32_t y) {
    SetCursorPositionText(std::to_string(x) + ", " + std::to_string(y) + " px");
}

void MainViewModel::ClearCursorCoordinates() { SetCursorPositionText("- , -"); }

void MainViewModel::RegisterViewReadouts() {
    using V = ComputedValue;
    // Each entry pairs a property name with a function that reads the current value when asked.
    // The names must match those passed to OnPropertyChanged, or a binding would not learn of a
    // change. The functions capture this, so they must not be called after the view model is
    // destroyed.
    const std::pair<const char*, std::function<V()>> readouts[] = {
        {"CursorPositionText", [this] { return V(CursorPositionText()); }},
        {"CanvasDimensionsText", [this] { return V(CanvasDimensionsText()); }},
        {"ActiveImageModeText", [this] { return V(ActiveImageModeText()); }},
        {"ActiveImageBitDepthText", [this] { return V(ActiveImageBitDepthText()); }},
        {"ActiveImageModeChipText", [this] { return V(ActiveImageModeChipText()); }},
        {"ActiveImageModeBadgeText", [this] { return V(ActiveImageModeBadgeText()); }},
        {"IsImageModeRgb", [this] { return V(IsImageModeRgb()); }},
        {"IsImageModeGrayscale", [this] { return V(IsImageModeGrayscale()); }},
        {"IsImageModeIndexed", [this] { return V(IsImageModeIndexed()); }},
        {"IsImageModeBitmap", [this] { return V(IsImageModeBitmap()); }},
        {"IsImageModeCmyk", [this] { return V(IsImageModeCmyk()); }},
        {"IsFitMode", [this] { return V(IsFitMode()); }},
        {"UiScalePercent", [this] { return V(double(UiScalePercent())); }},
        {"CanIncreaseUiScale", [this] { return V(CanIncreaseUiScale()); }},
        {"CanDecreaseUiScale", [this] { return V(CanDecreaseUiScale()); }},
        {"IsUiDensityCompact", [this] { return V(IsUiDensityCompact()); }},
        {"IsUiDensityComfortable", [this] { return V(IsUiDensityComfortable()); }},
    };
    for (const auto& [name, read] : readouts) RegisterComputedProperty(name, read);
}

// ---- Preferences ----

void MainViewModel::RestoreViewPreferences() {
    // The key is stored directly and not through SetTheme, which would save the preferences in the
    // middle of loading them. With no theme on record it stays empty, and
    // ApplyDefaultAppearanceIfUnchosen can then supply the default.
    selectedThemeKey_ = preferences_.ThemePreset.value_or("");
    if (const ThemePreset* preset = ThemePresets::FromKey(selectedThemeKey_)) {
        ThemeManager::Apply(*preset);
        SetIsDarkTheme(!preset->IsLight);
    }
    // The values go through the property setters, so their hooks apply them and correct a stored
    // scale that is out of range.
    SetUiFontFamilyKey(preferences_.UiFontFamily.value_or("System Default"));
    SetUiFontSize(preferences_.UiFontSize);
    SetPanelFontSize(preferences_.PanelFontSize);
    SetUiDensity(preferences_.UiDensity.value_or(std::string(DensityManager::Comfortable)));
    SetUiScale(preferences_.UiScale);
    // The stored value is a plain integer that may match no backdrop, so its range is tested
    // before the cast; a negative number or one above Grey gives Checker. The alias names the type
    // through the namespace because the property CanvasBackdrop hides it inside this class.
    const int32_t backdrop = preferences_.CanvasBackdropKind;
    using Backdrop = ::zamo::CanvasBackdrop;
    SetCanvasBackdrop(backdrop >= 0 && backdrop <= int32_t(Backdrop::Grey) ? static_cast<Backdrop>(backdrop)
                                                                           : Backdrop::Checker);
    SetScrollInvert(preferences_.ScrollInvert);
    SetShowLayerNames(preferences_.ShowLayerNames);
    SetPressureSensitivity(preferences_.PressureSensitivity);
    SetDebugOverlay(preferences_.DebugOverlay);
    ToolsFeature().SetIsToolboxHeaderCompact(preferences_.CompactToolboxHeaders);
    SetAutoSaveMinutes(preferences_.AutoSaveMinutes);
    // The typography resources are written even when every value is the default.
    TypographyManager::Apply(UiFontFamilyKey(), UiFontSize(), PanelFontSize());
}

// The counterpart of RestoreViewPreferences: a setting added to one must be added to the other, or
// it will not survive a restart.
void MainViewModel::StoreViewPreferences(AppPreferencesData& record) const {
    record.ThemePreset = selectedThemeKey_;
    record.UiFontFamily = UiFontFamilyKey();
    record.UiFontSize = UiFontSize();
    record.PanelFontSize = PanelFontSize();
    record.UiDensity = UiDensity();
    record.UiScale = UiScale();
    // The backdrop is stored by number, so reordering its enumerators would change the meaning of
    // preferences already saved.
    record.CanvasBackdropKind = static_cast<int32_t>(CanvasBackdrop());
    record.ScrollInvert = ScrollInvert();
    record.ShowLayerNames = ShowLayerNames();
    record.PressureSensitivity = PressureSensitivity();
    record.DebugOverlay = DebugOverlay();
    record.CompactToolboxHeaders = ToolsFeature().IsToolboxHeaderCompact();
    record.AutoSaveMinutes = AutoSaveMinutes();
}

}  // namespace zamo
