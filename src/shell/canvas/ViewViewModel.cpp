/*
 * Holds the display state of the canvas and the interface, with most side effects kept in the
 * property change hooks. Commands and typed text are parsed or stepped into a value and passed to
 * a property setter. The hook behind that setter replaces an unusable value by setting again,
 * applies the result to the theme, typography or density managers, and raises notices for values
 * derived from it. Preferences take the same path: RestorePreferences feeds a stored record
 * through the setters, and StorePreferences copies the state back out.
 */
#include <algorithm>
#include <cmath>

#include "core/NumberText.h"
#include "shell/canvas/CanvasZoomPresets.h"
#include "shell/canvas/ViewViewModel.h"
#include "shell/engine/EngineService.h"
#include "shell/i18n/I18nService.h"
#include "shell/mvvm/BindingRegistry.h"
#include "shell/mvvm/IUiDispatcher.h"
#include "shell/settings/AppPreferencesData.h"
#include "shell/settings/AppSettings.h"
#include "shell/theme/ApplicationResources.h"
#include "shell/theme/DensityManager.h"
#include "shell/theme/ThemeManager.h"
#include "shell/theme/TypographyManager.h"
#include "shell/tools/ToolsViewModel.h"

namespace zamo {

namespace {

// Zoom factors, so 5% to 3200%. TryParseZoomPercent repeats the same limits as percentages, and
// the two must change together.
constexpr double MinimumZoom = 0.05, MaximumZoom = 32;

// Returns a view into the caller's text, valid only as long as that text. "  150 % " starts at
// index 2 and ends at 6, which gives the five characters "150 %".
std::string_view TrimSpace(std::string_view s) {
    const auto b = s.find_first_not_of(" \t\r\n\v\f");
    // Text that is all blanks leaves here, since substr throws when its start is npos.
    if (b == std::string_view::npos) return {};
    return s.substr(b, s.find_last_not_of(" \t\r\n\v\f") - b + 1);
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

}  // namespace

#define ZAMO_COMMAND_OWNER ViewViewModel
ZAMO_DEFINE_COMMANDS(ZAMO_VIEW_COMMANDS)
#undef ZAMO_COMMAND_OWNER

ViewViewModel::ViewViewModel(EditorContext& context)
    : FeatureViewModel(context), aids_(context), readouts_(context), parts_{&aids_, &readouts_} {
    // The parts' notices reach the views as this feature's own.
    for (FeatureViewModel* part : parts_) {
        // Both the changing and the changed notices are passed on under the part's own property
        // name, so that name must not clash with one of this class.
        Follow(part->PropertyChanging, [this](std::string_view name) { OnPropertyChanging(name); });
        Follow(part->PropertyChanged, [this](std::string_view name) { OnPropertyChanged(name); });
    }
    context.Offer<ICanvasView>(*this);
}

ViewViewModel::~ViewViewModel() = default;

std::shared_ptr<EngineService> ViewViewModel::ActiveDocument() const { return Context().ActiveDocument(); }

// ---- Theme ----

void ViewViewModel::SetTheme(const std::string& presetKey) {
    // An unknown key changes nothing: the current theme, the remembered key and the preferences
    // all stay as they were.
    const ThemePreset* preset = ThemePresets::FromKey(presetKey);
    if (!preset) return;
    ThemeManager::Apply(*preset);
    SetIsDarkTheme(!preset->IsLight);
    // Set before the save, because StorePreferences writes this member into the record.
    selectedThemeKey_ = preset->Key;
    Context().SavePreferences();
}

void ViewViewModel::SetDarkTheme() { SetTheme(ThemePresets::StudioDark.Key); }
void ViewViewModel::SetLightTheme() { SetTheme(ThemePresets::StudioLight.Key); }

// Goes to one of the two studio presets whatever preset is active, so toggling away from another
// light or dark preset and back does not return to it.
void ViewViewModel::ToggleTheme() {
    if (IsDarkTheme())
        SetLightTheme();
    else
        SetDarkTheme();
}

bool ViewViewModel::ApplyDefaultAppearanceIfUnchosen() {
    // A remembered key counts as a choice and is left alone. The fallback below neither records a
    // key nor saves, so the theme still counts as unchosen afterwards; the result tells whether
    // the fallback was applied.
    if (!selectedThemeKey_.empty()) return false;
    ThemeManager::Apply(ThemePresets::StudioDark);
    SetIsDarkTheme(true);
    return true;
}

void ViewViewModel::OnIsDarkThemeChanged(bool value) {
    if (ApplicationResources* resources = ApplicationResources::Current()) {
        // The variant is switched before the notices go out, so that bindings which read again see
        // the new one.
        resources->SetRequestedThemeVariant(value ? ThemeVariant::Dark : ThemeVariant::Light);
        NotifyThemeSensitiveConverters();
    }
    // Sent even when there are no application resources to switch.
    ThemeManager::NotifyVariantChange();
}

void ViewViewModel::NotifyThemeSensitiveConverters() {
    // These values have not changed. The notices only make bindings on the names evaluate again,
    // because what their converters produce depends on the theme.
    for (std::string_view name : {"CurrentTool", "SelectedColorTab", "SelectedLayerKindFilter"})
        OnPropertyChanged(name);
}

// ---- Typography and density ----

void ViewViewModel::OnUiFontFamilyKeyChanged(const std::string& value) {
    // The manager takes all three typography values at once, so each of these hooks passes its new
    // value together with the current other two.
    TypographyManager::Apply(value, UiFontSize(), PanelFontSize());
    Context().SavePreferences();
}

void ViewViewModel::OnUiFontSizeChanged(double value) {
    TypographyManager::Apply(UiFontFamilyKey(), value, PanelFontSize());
    Context().SavePreferences();
}

void ViewViewModel::OnPanelFontSizeChanged(double value) {
    TypographyManager::Apply(UiFontFamilyKey(), UiFontSize(), value);
    Context().SavePreferences();
}

void ViewViewModel::OnSetUiDensity(const std::string& density) {
    // Only the two known names get through, compared exactly and with case. The check belongs to
    // the command: the property setter and RestorePreferences do not pass through it.
    if (density != DensityManager::Compact && density != DensityManager::Comfortable) return;
    SetUiDensity(density);
    SetStatusMessage(Context().Translations().GetString("Code.Status.UIDensity0", std::vector<std::string>{density}));
}

void ViewViewModel::OnUiDensityChanged(const std::string& value) {
    DensityManager::Apply(value);
    // All of these derive from the density and have no setter to announce them, so they are
    // announced after the manager has applied the new value.
    for (std::string_view name : {"IsUiDensityCompact", "IsUiDensityComfortable", "SwatchForegroundSize",
                                  "SwatchBackgroundSize", "SwatchGridSize"})
        OnPropertyChanged(name);
    Context().SavePreferences();
}

// ---- Interface scale ----

int ViewViewModel::UiScalePercent() const { return int(std::nearbyint(UiScale() * 100)); }

void ViewViewModel::ApplyUiScale(double requested) {
    // A value that is not a number keeps the current scale: the scale
    // multiplies every size on screen and must stay usable.
    if (!std::isfinite(requested)) requested = UiScale();
    // Rounding to whole percents keeps repeated steps from gathering floating point error:
    // 1.2000000000000002 becomes 1.2.
    const double rounded = std::round(requested * 100) / 100;
    SetUiScale(std::clamp(rounded, AppSettings::UiScaleMinimum, AppSettings::UiScaleMaximum));
    // Reported even at a limit, where the clamped scale equals the old one and the change hook has
    // nothing to do.
    SetStatusMessage(Context().Translations().GetString("Code.Status.InterfaceScale0",
                                                        std::vector<std::string>{std::to_string(UiScalePercent())}));
}

void ViewViewModel::UiScaleIncrease() { ApplyUiScale(UiScale() + AppSettings::UiScaleStep); }
void ViewViewModel::UiScaleDecrease() { ApplyUiScale(UiScale() - AppSettings::UiScaleStep); }
void ViewViewModel::UiScaleReset() { ApplyUiScale(AppSettings::UiScaleDefault); }

void ViewViewModel::OnUiScaleChanged(double value) {
    // Guards writes that bypass ApplyUiScale, such as a binding or a stored preference. A value
    // that is not finite becomes the default here, not the previous scale, which has already been
    // overwritten.
    const double usable = std::isfinite(value)
                              ? std::clamp(value, AppSettings::UiScaleMinimum, AppSettings::UiScaleMaximum)
                              : AppSettings::UiScaleDefault;
    // Setting the corrected value runs this hook again, and that inner run does the saving and the
    // notices. It ends there because a clamped value passes unchanged.
    if (usable != value) return SetUiScale(usable);
    Context().SavePreferences();
    for (std::string_view name : {"UiScalePercent", "CanIncreaseUiScale", "CanDecreaseUiScale"})
        OnPropertyChanged(name);
}

// ---- Zoom ----

bool ViewViewModel::TryParseZoomPercent(std::string_view text, double& percent) {
    // The output is 0 whenever the result is false.
    percent = 0;
    std::string_view t = TrimSpace(text);
    while (!t.empty() && t.back() == '%') t.remove_suffix(1);
    // Trimmed a second time for a blank before the sign: "150 %" loses the "%" and then the blank,
    // leaving "150".
    t = TrimSpace(t);
    if (t.empty()) return false;
    const std::optional<double> value = ParseFloatInvariant(t);
    if (!value || !std::isfinite(*value)) return false;
    // Out of range numbers are accepted and clamped, so "4" gives 5 and "9000" gives 3200. Only
    // text that is not a finite number fails.
    percent = std::clamp(*value, 5.0, 3200.0);
    return true;
}

bool ViewViewModel::TrySetZoomPercent(std::string_view text) {
    double percent = 0;
    if (!TryParseZoomPercent(text, percent)) return false;
    // Leaves Fit or ActualPixels mode first, as an explicit factor belongs to Manual. Text that
    // failed to parse has returned already and leaves the mode alone.
    SetCanvasZoomMode(CanvasCameraMode::Manual);
    SetCanvasZoom(std::clamp(percent / 100, MinimumZoom, MaximumZoom));
    return true;
}

void ViewViewModel::SetZoomPercent(const std::string& text) {
    if (TrySetZoomPercent(text))
        SetStatusMessage(
            Context().Translations().GetString("Code.Status.Zoom0", std::vector<std::string>{ZoomPercentText()}));
    else
        SetStatusMessage(Context().Translations().GetString("Code.Status.ZoomExpectsAPercentageBetween5And3200Got0",
                                                            std::vector<std::string>{text}));
}

// Unlike SetZoomPercent, says nothing in the status line, and a preset that does not parse is
// ignored.
void ViewViewModel::ApplyZoomPreset(const std::string& preset) { TrySetZoomPercent(preset); }

void ViewViewModel::ZoomIn() {
    SetCanvasZoomMode(CanvasCameraMode::Manual);
    SetCanvasZoom(std::clamp(CanvasZoomPresets::Next(CanvasZoom()), MinimumZoom, MaximumZoom));
}

void ViewViewModel::ZoomOut() {
    SetCanvasZoomMode(CanvasCameraMode::Manual);
    SetCanvasZoom(std::clamp(CanvasZoomPresets::Previous(CanvasZoom()), MinimumZoom, MaximumZoom));
}

void ViewViewModel::ZoomFit() {
    SetCanvasZoomMode(CanvasCameraMode::Fit);
    // The counter changes on every call, so a second request still raises a notice when the mode
    // is already Fit, for instance after the window was resized.
    SetCanvasFitRequest(CanvasFitRequest() + 1);
}

void ViewViewModel::ZoomActualPixels() { SetCanvasZoomMode(CanvasCameraMode::ActualPixels); }

void ViewViewModel::OnCanvasZoomChanged(double value) {
    // Whoever writes the zoom (a binding, a stored camera), it stays a usable
    // factor: never zero, negative, NaN or infinite.
    const double usable = std::isfinite(value) ? std::clamp(value, MinimumZoom, MaximumZoom) : 1.0;
    // The inner call runs this hook with the corrected factor and updates the texts, so the outer
    // one stops here.
    if (usable != value) return SetCanvasZoom(usable);
    SetZoomPercentText(FormatFixed(value * 100, 0) + "%");
    OnPropertyChanged("TitleBarZoomText");
    // The title notice is posted to run later rather than raised inside the zoom change; without a
    // dispatcher it is not sent.
    if (IUiDispatcher* ui = Context().Ui())
        ui->Post([this, alive = Context().Alive()] {
            // The posted call may run after this object is gone. The flag is captured by copy and
            // tested before any member is touched.
            if (*alive) OnPropertyChanged("Title");
        });
}

void ViewViewModel::OnCanvasZoomModeChanged(CanvasCameraMode) { OnPropertyChanged("IsFitMode"); }

// ---- View rotation ----

double ViewViewModel::NormalizeViewRotation(double value) {
    if (!std::isfinite(value)) return 0;
    // fmod keeps the sign, so r lies strictly between -360 and 360 and one turn either way is
    // enough. The result is above -180 and at most 180: 190 becomes -170, -190 becomes 170, and
    // -180 becomes 180.
    double r = std::fmod(value, 360.0);
    if (r > 180) r -= 360;
    if (r <= -180) r += 360;
    return r;
}

void ViewViewModel::RotateViewLeft() {
    SetCanvasViewRotation(NormalizeViewRotation(CanvasViewRotation() - ViewRotationStepDegrees));
}

void ViewViewModel::RotateViewRight() {
    SetCanvasViewRotation(NormalizeViewRotation(CanvasViewRotation() + ViewRotationStepDegrees));
}

void ViewViewModel::ResetViewRotation() { SetCanvasViewRotation(0); }

void ViewViewModel::OnCanvasViewRotationChanged(double value) {
    const double normalized = NormalizeViewRotation(value);
    // Normalizing twice gives the same angle, so the nested set goes no deeper than one level. A
    // NaN compares unequal and is replaced by 0.
    if (!(normalized == value)) SetCanvasViewRotation(normalized);
}

// ---- View aids ----

void ViewViewModel::SetGridSpacing(const std::string& value) {
    const std::optional<double> parsed = ParseFloatInvariant(value);
    // A finite, bounded spacing: an infinite one would stall the grid drawing.
    if (parsed && std::isfinite(*parsed) && *parsed > 0 && *parsed <= 10000) {
        // The argument is a double, so this picks the generated setter and not this text overload.
        // Its hook reports the new spacing, hence no message here.
        SetGridSpacing(*parsed);
        return;
    }
    SetStatusMessage(I18n::T("Code.Status.GridSpacingExpectsAPositiveNumberOfPixelsGot0", Quoted(value)));
}

void ViewViewModel::OnGridEnabledChanged(bool value) {
    if (!value) {
        SetStatusMessage("Grid off (session only).");
        return;
    }
    // The spacing is part of the text, so it is translated here.
    SetStatusMessage(Context().Translations().GetString("Code.Status.GridOnSessionOnly0PxSpacing",
                                                        std::vector<std::string>{FormatDisplay(GridSpacing())}));
}

void ViewViewModel::OnGridSpacingChanged(double value) {
    SetStatusMessage(I18n::T("Code.Status.GridSpacing0PxSessionOnly", FormatDisplay(value)));
}

// Built on first use and then kept, so callers get the same command object for the life of this
// view model.
RelayCommand<std::string>& ViewViewModel::SetGridSpacingCommand() {
    if (!setGridSpacingCommand_)
        setGridSpacingCommand_ =
            std::make_unique<RelayCommand<std::string>>([this](const std::string& v) { SetGridSpacing(v); });
    return *setGridSpacingCommand_;
}

void ViewViewModel::Register(BindingRegistry& registry) {
    RegisterProperties(registry);
    registry.AddCommands(*this);
    // The menus reach it by name; it lives outside the command table.
    registry.AddCommand("SetGridSpacingCommand", [this]() -> ICommand& { return SetGridSpacingCommand(); });
    using V = BindingValue;
    // Read-only values computed on demand. Bindings learn of a change only through the notices the
    // hooks raise under these exact names, so a new entry needs a matching notice.
    const std::pair<const char*, std::function<V()>> readouts[] = {
        {"IsFitMode", [this] { return V(IsFitMode()); }},
        {"UiScalePercent", [this] { return V(double(UiScalePercent())); }},
        {"CanIncreaseUiScale", [this] { return V(CanIncreaseUiScale()); }},
        {"CanDecreaseUiScale", [this] { return V(CanDecreaseUiScale()); }},
        {"IsUiDensityCompact", [this] { return V(IsUiDensityCompact()); }},
        {"IsUiDensityComfortable", [this] { return V(IsUiDensityComfortable()); }},
    };
    for (const auto& [name, read] : readouts) registry.AddComputed(name, read);
    for (FeatureViewModel* part : parts_) part->Register(registry);
}

// ---- Preferences ----

void ViewViewModel::RestorePreferences(const AppPreferencesData& record) {
    selectedThemeKey_ = record.ThemePreset.value_or("");
    if (const ThemePreset* preset = ThemePresets::FromKey(selectedThemeKey_)) {
        ThemeManager::Apply(*preset);
        SetIsDarkTheme(!preset->IsLight);
    }
    SetUiFontFamilyKey(record.UiFontFamily.value_or("System Default"));
    SetUiFontSize(record.UiFontSize);
    SetPanelFontSize(record.PanelFontSize);
    SetUiDensity(record.UiDensity.value_or(std::string(DensityManager::Comfortable)));
    // A stored scale that is out of range or not finite is corrected by OnUiScaleChanged.
    SetUiScale(record.UiScale);
    const int32_t backdrop = record.CanvasBackdropKind;
    using Backdrop = ::zamo::CanvasBackdrop;
    // The stored number is checked before the cast, so an unknown one such as -1 falls back to
    // Checker. The check relies on Grey being the highest enumerator.
    SetCanvasBackdrop(backdrop >= 0 && backdrop <= int32_t(Backdrop::Grey) ? static_cast<Backdrop>(backdrop)
                                                                           : Backdrop::Checker);
    SetScrollInvert(record.ScrollInvert);
    SetShowLayerNames(record.ShowLayerNames);
    SetPressureSensitivity(record.PressureSensitivity);
    SetDebugOverlay(record.DebugOverlay);
    // The typography resources are written even when every value is the default.
    TypographyManager::Apply(UiFontFamilyKey(), UiFontSize(), PanelFontSize());
}

// Mirrors RestorePreferences field by field, so a new preference has to be added to both. Zoom,
// view rotation and the grid are not written.
void ViewViewModel::StorePreferences(AppPreferencesData& record) const {
    record.ThemePreset = selectedThemeKey_;
    record.UiFontFamily = UiFontFamilyKey();
    record.UiFontSize = UiFontSize();
    record.PanelFontSize = PanelFontSize();
    record.UiDensity = UiDensity();
    record.UiScale = UiScale();
    record.CanvasBackdropKind = static_cast<int32_t>(CanvasBackdrop());
    record.ScrollInvert = ScrollInvert();
    record.ShowLayerNames = ShowLayerNames();
    record.PressureSensitivity = PressureSensitivity();
    record.DebugOverlay = DebugOverlay();
}

}  // namespace zamo
