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

constexpr double MinimumZoom = 0.05, MaximumZoom = 32;

std::string_view TrimSpace(std::string_view s) {
    const auto b = s.find_first_not_of(" \t\r\n\v\f");
    if (b == std::string_view::npos) return {};
    return s.substr(b, s.find_last_not_of(" \t\r\n\v\f") - b + 1);
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

}  // namespace

#define ZAMO_COMMAND_OWNER ViewViewModel
ZAMO_DEFINE_COMMANDS(ZAMO_VIEW_COMMANDS)
#undef ZAMO_COMMAND_OWNER

ViewViewModel::ViewViewModel(EditorContext& context) : FeatureViewModel(context) { context.Offer<ICanvasView>(*this); }

ViewViewModel::~ViewViewModel() = default;

std::shared_ptr<EngineService> ViewViewModel::ActiveDocument() const { return Context().ActiveDocument(); }

// ---- Theme ----

void ViewViewModel::SetTheme(const std::string& presetKey) {
    const ThemePreset* preset = ThemePresets::FromKey(presetKey);
    if (!preset) return;
    ThemeManager::Apply(*preset);
    SetIsDarkTheme(!preset->IsLight);
    selectedThemeKey_ = preset->Key;
    Context().SavePreferences();
}

void ViewViewModel::SetDarkTheme() { SetTheme(ThemePresets::StudioDark.Key); }
void ViewViewModel::SetLightTheme() { SetTheme(ThemePresets::StudioLight.Key); }

void ViewViewModel::ToggleTheme() {
    if (IsDarkTheme())
        SetLightTheme();
    else
        SetDarkTheme();
}

bool ViewViewModel::ApplyDefaultAppearanceIfUnchosen() {
    if (!selectedThemeKey_.empty()) return false;
    ThemeManager::Apply(ThemePresets::StudioDark);
    SetIsDarkTheme(true);
    return true;
}

void ViewViewModel::OnIsDarkThemeChanged(bool value) {
    if (ApplicationResources* resources = ApplicationResources::Current()) {
        resources->SetRequestedThemeVariant(value ? ThemeVariant::Dark : ThemeVariant::Light);
        NotifyThemeSensitiveConverters();
    }
    ThemeManager::NotifyVariantChange();
}

void ViewViewModel::NotifyThemeSensitiveConverters() {
    for (std::string_view name : {"CurrentTool", "SelectedColorTab", "SelectedLayerKindFilter"})
        OnPropertyChanged(name);
}

// ---- Typography and density ----

void ViewViewModel::OnUiFontFamilyKeyChanged(const std::string& value) {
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
    if (density != DensityManager::Compact && density != DensityManager::Comfortable) return;
    SetUiDensity(density);
    SetStatusMessage(Context().Translations().GetString("Code.Status.UIDensity0", std::vector<std::string>{density}));
}

void ViewViewModel::OnUiDensityChanged(const std::string& value) {
    DensityManager::Apply(value);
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
    const double rounded = std::round(requested * 100) / 100;
    SetUiScale(std::clamp(rounded, AppSettings::UiScaleMinimum, AppSettings::UiScaleMaximum));
    SetStatusMessage(Context().Translations().GetString("Code.Status.InterfaceScale0",
                                                        std::vector<std::string>{std::to_string(UiScalePercent())}));
}

void ViewViewModel::UiScaleIncrease() { ApplyUiScale(UiScale() + AppSettings::UiScaleStep); }
void ViewViewModel::UiScaleDecrease() { ApplyUiScale(UiScale() - AppSettings::UiScaleStep); }
void ViewViewModel::UiScaleReset() { ApplyUiScale(AppSettings::UiScaleDefault); }

void ViewViewModel::OnUiScaleChanged(double value) {
    const double usable = std::isfinite(value)
                              ? std::clamp(value, AppSettings::UiScaleMinimum, AppSettings::UiScaleMaximum)
                              : AppSettings::UiScaleDefault;
    if (usable != value) return SetUiScale(usable);
    Context().SavePreferences();
    for (std::string_view name : {"UiScalePercent", "CanIncreaseUiScale", "CanDecreaseUiScale"})
        OnPropertyChanged(name);
}

// ---- Zoom ----

bool ViewViewModel::TryParseZoomPercent(std::string_view text, double& percent) {
    percent = 0;
    std::string_view t = TrimSpace(text);
    while (!t.empty() && t.back() == '%') t.remove_suffix(1);
    t = TrimSpace(t);
    if (t.empty()) return false;
    const std::optional<double> value = ParseFloatInvariant(t);
    if (!value || !std::isfinite(*value)) return false;
    percent = std::clamp(*value, 5.0, 3200.0);
    return true;
}

bool ViewViewModel::TrySetZoomPercent(std::string_view text) {
    double percent = 0;
    if (!TryParseZoomPercent(text, percent)) return false;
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
    SetCanvasFitRequest(CanvasFitRequest() + 1);
}

void ViewViewModel::ZoomActualPixels() { SetCanvasZoomMode(CanvasCameraMode::ActualPixels); }

void ViewViewModel::OnCanvasZoomChanged(double value) {
    // Whoever writes the zoom (a binding, a stored camera), it stays a usable
    // factor: never zero, negative, NaN or infinite.
    const double usable = std::isfinite(value) ? std::clamp(value, MinimumZoom, MaximumZoom) : 1.0;
    if (usable != value) return SetCanvasZoom(usable);
    SetZoomPercentText(FormatFixed(value * 100, 0) + "%");
    OnPropertyChanged("TitleBarZoomText");
    if (IUiDispatcher* ui = Context().Ui())
        ui->Post([this, alive = Context().Alive()] {
            if (*alive) OnPropertyChanged("Title");
        });
}

void ViewViewModel::OnCanvasZoomModeChanged(CanvasCameraMode) { OnPropertyChanged("IsFitMode"); }

// ---- View rotation ----

double ViewViewModel::NormalizeViewRotation(double value) {
    if (!std::isfinite(value)) return 0;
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
    if (!(normalized == value)) SetCanvasViewRotation(normalized);
}

// ---- View aids ----

void ViewViewModel::SetGridSpacing(const std::string& value) {
    const std::optional<double> parsed = ParseFloatInvariant(value);
    // A finite, bounded spacing: an infinite one would stall the grid drawing.
    if (parsed && std::isfinite(*parsed) && *parsed > 0 && *parsed <= 10000) {
        SetGridSpacing(*parsed);
        return;
    }
    SetStatusMessage(I18n::T("Code.Status.GridSpacingExpectsAPositiveNumberOfPixelsGot0", Quoted(value)));
}

void ViewViewModel::SetSnapDistance(const std::string& value) {
    const std::optional<double> parsed = ParseFloatInvariant(value);
    if (parsed && *parsed >= 0) {
        SetSnapDistanceUnits(*parsed);
        return;
    }
    SetStatusMessage(I18n::T("Code.Status.SnapDistanceExpectsZeroOrAPositiveNumberOfUserUn", Quoted(value)));
}

void ViewViewModel::OnRulersEnabledChanged(bool value) {
    SetStatusMessage(value ? "Rulers on (session only) \xE2\x80\x94 rulers shown along the canvas top and left."
                           : "Rulers off (session only).");
}

void ViewViewModel::OnGuidesEnabledChanged(bool value) {
    SetStatusMessage(value ? "Guides on (session only)." : "Guides off (session only).");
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

void ViewViewModel::OnViewFlipHorizontalChanged(bool value) {
    SetStatusMessage(value ? "Flip Horizontal on (view only) \xE2\x80\x94 the document is mirrored left/right; pixels "
                             "and export are unchanged."
                           : "Flip Horizontal off (view only).");
}

void ViewViewModel::OnViewFlipVerticalChanged(bool value) {
    SetStatusMessage(value ? "Flip Vertical on (view only) \xE2\x80\x94 the document is mirrored top/bottom; pixels "
                             "and export are unchanged."
                           : "Flip Vertical off (view only).");
}

void ViewViewModel::OnGridSpacingChanged(double value) {
    SetStatusMessage(I18n::T("Code.Status.GridSpacing0PxSessionOnly", FormatDisplay(value)));
}

void ViewViewModel::OnSnapDistanceUnitsChanged(double value) {
    if (!std::isfinite(value) || value < 0) {
        value = 0;
        SnapDistanceUnits_ = 0;
    }
    SvgSnap.Distance = value;
    SetStatusMessage(value > 0 ? I18n::T("Code.Status.SVGSnapDistance0UserUnits", FormatTrimmed(value, 2))
                               : std::string("SVG snap distance: auto (the screen-converted radius)."));
}

void ViewViewModel::OnSnapEnabledChanged(bool value) {
    SetStatusMessage(value
                         ? "Snap on (session only) \xE2\x80\x94 guides snap to document edges, centre and the visible "
                           "grid; no snapping consumer outside guides honours this setting yet. SVG editing is "
                           "governed by View \xE2\x96\xB8 Snap Options."
                         : "Snap off (session only) \xE2\x80\x94 no snapping consumer outside guides honours this "
                           "setting; guide and grid snapping is off. SVG editing is governed by View \xE2\x96\xB8 "
                           "Snap Options.");
}

void ViewViewModel::PublishSvgSnapModes() {
    SvgSnapMode flags = SvgSnapMode::None;
    if (SnapToGrid()) flags = flags | SvgSnapMode::Grid;
    if (SnapToAnchors()) flags = flags | SvgSnapMode::PathAnchors;
    if (SnapToCanvas()) flags = flags | SvgSnapMode::Canvas;
    if (SnapToObjects()) flags = flags | SvgSnapMode::ObjectEdges;
    if (SnapToGuides()) flags = flags | SvgSnapMode::Guides;
    SvgSnap.Modes = flags;
    SetStatusMessage(flags == SvgSnapMode::None
                         ? std::string("SVG snap sources: none \xE2\x80\x94 SVG dragging will not snap.")
                         : I18n::T("Code.Status.SVGSnapSources0SessionOnly", SvgSnapModeText(flags)));
}

RelayCommand<std::string>& ViewViewModel::SetGridSpacingCommand() {
    if (!setGridSpacingCommand_)
        setGridSpacingCommand_ =
            std::make_unique<RelayCommand<std::string>>([this](const std::string& v) { SetGridSpacing(v); });
    return *setGridSpacingCommand_;
}

RelayCommand<std::string>& ViewViewModel::SetSnapDistanceCommand() {
    if (!setSnapDistanceCommand_)
        setSnapDistanceCommand_ =
            std::make_unique<RelayCommand<std::string>>([this](const std::string& v) { SetSnapDistance(v); });
    return *setSnapDistanceCommand_;
}

// ---- Status bar readouts ----

std::string ViewViewModel::CanvasDimensionsText() const {
    const auto engine = ActiveDocument();
    if (!engine) return {};
    return std::to_string(engine->CanvasWidth()) + "×" + std::to_string(engine->CanvasHeight()) + " px";
}

std::string ViewViewModel::ImageModeLabel(ColorMode mode) {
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
    return std::to_string(int32_t(mode));
}

std::string ViewViewModel::ActiveImageModeText() const {
    const auto engine = ActiveDocument();
    return engine ? ImageModeLabel(engine->Document().ColorMode) : std::string();
}

std::string ViewViewModel::ActiveImageBitDepthText() const {
    const auto engine = ActiveDocument();
    if (!engine) return {};
    switch (engine->Document().BitsPerChannel) {
        case BitsPerChannel::Sixteen: return "16-bit";
        case BitsPerChannel::ThirtyTwo: return "32-bit";
        default: return "8-bit";
    }
}

std::string ViewViewModel::ActiveImageModeChipText() const {
    const std::string mode = ActiveImageModeText();
    return mode.empty() ? mode : mode + " · " + ActiveImageBitDepthText();
}

std::string ViewViewModel::ActiveImageModeBadgeText() const {
    const std::string mode = ActiveImageModeText();
    if (mode.empty()) return mode;
    std::string depth = ActiveImageBitDepthText();
    if (depth.size() > 3 && depth.ends_with("-bit")) depth.resize(depth.size() - 4);
    return mode + "/" + depth;
}

bool ViewViewModel::IsImageMode(ColorMode mode) const {
    const auto engine = ActiveDocument();
    return engine && engine->Document().ColorMode == mode;
}

void ViewViewModel::SetCursorPositionText(std::string text) {
    if (text == cursorPositionText_) return;
    OnPropertyChanging("CursorPositionText");
    cursorPositionText_ = std::move(text);
    OnPropertyChanged("CursorPositionText");
}

void ViewViewModel::UpdateCursorCoordinates(int32_t x, int32_t y) {
    std::string text = std::to_string(x) + ", " + std::to_string(y) + " px";
    if (const auto size = SelectionSize())
        text += "   " + std::to_string(size->first) + " x " + std::to_string(size->second);
    SetCursorPositionText(std::move(text));
}

std::optional<std::pair<uint32_t, uint32_t>> ViewViewModel::SelectionSize() {
    const std::shared_ptr<EngineService> engine = ActiveDocument();
    if (!engine) return std::nullopt;
    const uint64_t generation = engine->SelectionGeneration();
    // The pointer moves far more often than the selection changes: the
    // bounds are scanned again only for another document or selection.
    if (sizedDocument_.lock() != engine || sizedGeneration_ != generation) {
        sizedDocument_ = engine;
        sizedGeneration_ = generation;
        const std::optional<MaskBounds> box = engine->SelectionBounds();
        selectionSize_.reset();
        if (box) selectionSize_ = std::pair{box->MaxX - box->MinX + 1, box->MaxY - box->MinY + 1};
    }
    return selectionSize_;
}

void ViewViewModel::ClearCursorCoordinates() { SetCursorPositionText("- , -"); }

void ViewViewModel::Register(BindingRegistry& registry) {
    RegisterProperties(registry);
    registry.AddCommands(*this);
    // The menus reach these by name; they live outside the command table.
    registry.AddCommand("SetGridSpacingCommand", [this]() -> ICommand& { return SetGridSpacingCommand(); });
    registry.AddCommand("SetSnapDistanceCommand", [this]() -> ICommand& { return SetSnapDistanceCommand(); });
    // The readouts the status bar and the title bar bind.
    using V = BindingValue;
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
    for (const auto& [name, read] : readouts) registry.AddComputed(name, read);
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
    SetUiScale(record.UiScale);
    const int32_t backdrop = record.CanvasBackdropKind;
    using Backdrop = ::zamo::CanvasBackdrop;
    SetCanvasBackdrop(backdrop >= 0 && backdrop <= int32_t(Backdrop::Grey) ? static_cast<Backdrop>(backdrop)
                                                                           : Backdrop::Checker);
    SetScrollInvert(record.ScrollInvert);
    SetShowLayerNames(record.ShowLayerNames);
    SetPressureSensitivity(record.PressureSensitivity);
    SetDebugOverlay(record.DebugOverlay);
    // The typography resources are written even when every value is the default.
    TypographyManager::Apply(UiFontFamilyKey(), UiFontSize(), PanelFontSize());
}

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
