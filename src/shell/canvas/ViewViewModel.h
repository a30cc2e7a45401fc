#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "document/ColorMode.h"
#include "shell/canvas/CanvasBackdrop.h"
#include "shell/canvas/CanvasCameraMode.h"
#include "shell/canvas/ICanvasView.h"
#include "shell/main/FeatureViewModel.h"
#include "shell/mvvm/RelayCommand.h"
#include "shell/svg/SvgSnapSettings.h"

namespace zamo {

class EngineService;
struct AppPreferencesData;

// The view state, one row each: the zoom on screen and the counter that asks
// the canvas to refit, the view rotation, the theme, typography, density and
// interface scale, the canvas preferences, and the view aids (rulers, guides,
// grid, view flips and snapping).
#define ZAMO_VIEW_PROPERTIES(P)                                                                                   \
    P(double, CanvasZoom, 1.0, OnCanvasZoomChanged, NoAction)                                                     \
    P(CanvasCameraMode, CanvasZoomMode, CanvasCameraMode::Fit, OnCanvasZoomModeChanged, NoAction)                 \
    P(int32_t, CanvasFitRequest, 0, NoHook, NoAction)                                                             \
    P(std::string, ZoomPercentText, std::string("100%"), NoHook, NoAction)                                        \
    P(double, CanvasViewRotation, 0.0, OnCanvasViewRotationChanged, NoAction)                                     \
    P(bool, IsDarkTheme, false, OnIsDarkThemeChanged, NoAction)                                                   \
    P(std::string, UiFontFamilyKey, std::string("System Default"), OnUiFontFamilyKeyChanged, NoAction)            \
    P(double, UiFontSize, 11.0, OnUiFontSizeChanged, NoAction)                                                    \
    P(double, PanelFontSize, 11.0, OnPanelFontSizeChanged, NoAction)                                              \
    P(std::string, UiDensity, std::string("Comfortable"), OnUiDensityChanged, NoAction)                           \
    P(double, UiScale, 1.0, OnUiScaleChanged, NoAction)                                                           \
    /* Kept in the preferences file; the canvas of each document follows them. */                                 \
    P(::zamo::CanvasBackdrop, CanvasBackdrop, ::zamo::CanvasBackdrop::Checker, SavePreferencesOnChange, NoAction) \
    P(bool, ScrollInvert, false, SavePreferencesOnChange, NoAction)                                               \
    P(bool, ShowLayerNames, false, SavePreferencesOnChange, NoAction)                                             \
    P(bool, PressureSensitivity, true, SavePreferencesOnChange, NoAction)                                         \
    P(bool, DebugOverlay, false, SavePreferencesOnChange, NoAction)                                               \
    P(bool, FlickPanningEnabled, true, NoHook, NoAction)                                                          \
    P(bool, RulersEnabled, false, OnRulersEnabledChanged, NoAction)                                               \
    P(bool, GuidesEnabled, true, OnGuidesEnabledChanged, NoAction)                                                \
    P(bool, GridEnabled, false, OnGridEnabledChanged, NoAction)                                                   \
    P(bool, ViewFlipHorizontal, false, OnViewFlipHorizontalChanged, NoAction)                                     \
    P(bool, ViewFlipVertical, false, OnViewFlipVerticalChanged, NoAction)                                         \
    P(double, GridSpacing, 50.0, OnGridSpacingChanged, NoAction)                                                  \
    P(bool, SnapEnabled, true, OnSnapEnabledChanged, NoAction)                                                    \
    P(bool, SnapToGrid, true, OnSnapSourceChanged, NoAction)                                                      \
    P(bool, SnapToAnchors, true, OnSnapSourceChanged, NoAction)                                                   \
    P(bool, SnapToCanvas, true, OnSnapSourceChanged, NoAction)                                                    \
    P(bool, SnapToObjects, true, OnSnapSourceChanged, NoAction)                                                   \
    P(bool, SnapToGuides, true, OnSnapSourceChanged, NoAction)                                                    \
    P(double, SnapDistanceUnits, 0.0, OnSnapDistanceUnitsChanged, NoAction)

#define ZAMO_VIEW_COMMANDS(C)                                                             \
    C(RelayCommand<std::string>, SetThemeCommand, SetTheme, nullptr)                      \
    C(RelayCommand<>, SetLightThemeCommand, SetLightTheme, nullptr)                       \
    C(RelayCommand<>, SetDarkThemeCommand, SetDarkTheme, nullptr)                         \
    C(RelayCommand<>, ToggleThemeCommand, ToggleTheme, nullptr)                           \
    C(RelayCommand<>, ZoomInCommand, ZoomIn, nullptr)                                     \
    C(RelayCommand<>, ZoomOutCommand, ZoomOut, nullptr)                                   \
    C(RelayCommand<>, ZoomFitCommand, ZoomFit, nullptr)                                   \
    C(RelayCommand<>, ZoomActualPixelsCommand, ZoomActualPixels, nullptr)                 \
    C(RelayCommand<std::string>, ApplyZoomPresetCommand, ApplyZoomPreset, nullptr)        \
    C(RelayCommand<std::string>, SetZoomPercentCommand, SetZoomPercent, nullptr)          \
    C(RelayCommand<>, UiScaleIncreaseCommand, UiScaleIncrease, nullptr)                   \
    C(RelayCommand<>, UiScaleDecreaseCommand, UiScaleDecrease, nullptr)                   \
    C(RelayCommand<>, UiScaleResetCommand, UiScaleReset, nullptr)                         \
    C(RelayCommand<>, RotateViewLeftCommand, RotateViewLeft, nullptr)                     \
    C(RelayCommand<>, RotateViewRightCommand, RotateViewRight, nullptr)                   \
    C(RelayCommand<>, ResetViewRotationCommand, ResetViewRotation, nullptr)               \
    C(RelayCommand<std::string>, SetUiDensityCommand, OnSetUiDensity, nullptr)            \
    C(RelayCommand<>, ToggleRulersCommand, ToggleRulers, nullptr)                         \
    C(RelayCommand<>, ToggleGuidesCommand, ToggleGuides, nullptr)                         \
    C(RelayCommand<>, ToggleGridCommand, ToggleGrid, nullptr)                             \
    C(RelayCommand<>, ToggleViewFlipHorizontalCommand, ToggleViewFlipHorizontal, nullptr) \
    C(RelayCommand<>, ToggleViewFlipVerticalCommand, ToggleViewFlipVertical, nullptr)     \
    C(RelayCommand<>, ToggleSnapCommand, ToggleSnap, nullptr)

// How the documents are shown: zoom, view rotation and the view aids of the
// canvas, the status bar's readouts of the active document and the cursor,
// and the look of the interface (theme, typography, density, scale).
// It offers itself as ICanvasView.
class ViewViewModel final : public FeatureViewModel, public ICanvasView {
public:
    explicit ViewViewModel(EditorContext& context);
    ~ViewViewModel() override;

    ZAMO_REGISTERED_PROPERTIES(ZAMO_VIEW_PROPERTIES)
    ZAMO_COMMAND_PROPERTIES(ZAMO_VIEW_COMMANDS, ViewViewModel)

public:
    void Register(BindingRegistry& registry) override;

    // The document the view shows; none without one.
    std::shared_ptr<EngineService> ActiveDocument() const;
    // The status line, for the views that report through this feature.
    using FeatureViewModel::SetStatusMessage;

    static constexpr double ViewRotationStepDegrees = 15;

    // ---- Theme ----
    void SetTheme(const std::string& presetKey) override;
    void SetLightTheme();
    void SetDarkTheme();
    void ToggleTheme();
    bool ApplyDefaultAppearanceIfUnchosen();
    void NotifyThemeSensitiveConverters();
    const std::string& SelectedThemeKey() const { return selectedThemeKey_; }

    // ---- Zoom ----
    static bool TryParseZoomPercent(std::string_view text, double& percent);
    bool TrySetZoomPercent(std::string_view text);
    void SetZoomPercent(const std::string& text);
    void ApplyZoomPreset(const std::string& preset);
    void ZoomIn();
    void ZoomOut();
    void ZoomFit();
    void ZoomActualPixels();
    bool IsFitMode() const { return CanvasZoomMode() == CanvasCameraMode::Fit; }

    // ---- Interface scale ----
    void ApplyUiScale(double requested);
    void UiScaleIncrease();
    void UiScaleDecrease();
    void UiScaleReset();
    int UiScalePercent() const;
    bool CanIncreaseUiScale() const { return UiScale() < 1.9999; }
    bool CanDecreaseUiScale() const { return UiScale() > 0.5001; }

    // ---- View rotation ----
    static double NormalizeViewRotation(double value);
    void RotateViewLeft();
    void RotateViewRight();
    void ResetViewRotation();

    // ---- Density ----
    // The command behind SetUiDensityCommand (the property setter has the plain name).
    void OnSetUiDensity(const std::string& density);
    bool IsUiDensityCompact() const override { return UiDensity() == "Compact"; }
    bool IsUiDensityComfortable() const { return !IsUiDensityCompact(); }

    // ---- View aids ----
    void ToggleRulers() { SetRulersEnabled(!RulersEnabled()); }
    void ToggleGuides() { SetGuidesEnabled(!GuidesEnabled()); }
    void ToggleGrid() { SetGridEnabled(!GridEnabled()); }
    void ToggleViewFlipHorizontal() { SetViewFlipHorizontal(!ViewFlipHorizontal()); }
    void ToggleViewFlipVertical() { SetViewFlipVertical(!ViewFlipVertical()); }
    void ToggleSnap() { SetSnapEnabled(!SnapEnabled()); }
    // The text forms, beside the generated setters of the same names.
    void SetGridSpacing(const std::string& value);
    void SetSnapDistance(const std::string& value);
    // Their commands, outside the table: the text forms share their names
    // with the generated setters.
    RelayCommand<std::string>& SetGridSpacingCommand();
    RelayCommand<std::string>& SetSnapDistanceCommand();
    void PublishSvgSnapModes();
    // What SVG dragging snaps to, published from the snap properties.
    SvgSnapSettings SvgSnap;

    // ---- Status bar readouts ----
    std::string CanvasDimensionsText() const;
    static std::string ImageModeLabel(ColorMode mode);
    std::string ActiveImageModeText() const;
    std::string ActiveImageBitDepthText() const;
    std::string ActiveImageModeChipText() const;
    std::string ActiveImageModeBadgeText() const;
    bool IsImageMode(ColorMode mode) const;
    bool IsImageModeRgb() const { return IsImageMode(ColorMode::Rgb); }
    bool IsImageModeGrayscale() const { return IsImageMode(ColorMode::Grayscale); }
    bool IsImageModeIndexed() const { return IsImageMode(ColorMode::Indexed); }
    bool IsImageModeBitmap() const { return IsImageMode(ColorMode::Bitmap); }
    bool IsImageModeCmyk() const { return IsImageMode(ColorMode::Cmyk); }
    const std::string& CursorPositionText() const { return cursorPositionText_; }
    void UpdateCursorCoordinates(int32_t x, int32_t y);
    void ClearCursorCoordinates();

    // ---- Preferences ----
    // Reads and writes the view state's share of the preferences record.
    void RestorePreferences(const AppPreferencesData& record);
    void StorePreferences(AppPreferencesData& record) const;

private:
    // The hook of a property that only the preferences file keeps.
    void SavePreferencesOnChange(const auto&) { Context().SavePreferences(); }
    void OnCanvasZoomChanged(double value);
    void OnCanvasZoomModeChanged(CanvasCameraMode value);
    void OnCanvasViewRotationChanged(double value);
    void OnIsDarkThemeChanged(bool value);
    void OnUiFontFamilyKeyChanged(const std::string& value);
    void OnUiFontSizeChanged(double value);
    void OnPanelFontSizeChanged(double value);
    void OnUiDensityChanged(const std::string& value);
    void OnUiScaleChanged(double value);
    // The view aids say their new state in the status line.
    void OnRulersEnabledChanged(bool value);
    void OnGuidesEnabledChanged(bool value);
    void OnGridEnabledChanged(bool value);
    void OnViewFlipHorizontalChanged(bool value);
    void OnViewFlipVerticalChanged(bool value);
    void OnGridSpacingChanged(double value);
    void OnSnapEnabledChanged(bool value);
    void OnSnapSourceChanged(bool) { PublishSvgSnapModes(); }
    void OnSnapDistanceUnitsChanged(double value);
    void SetCursorPositionText(std::string text);
    // The active document's selection width and height (the box around its
    // selected pixels), measured once per change of the selection; none
    // without a selection.
    std::optional<std::pair<uint32_t, uint32_t>> SelectionSize();

    std::string selectedThemeKey_;
    std::string cursorPositionText_;
    // The readout's measure of the selection: whose, at which generation.
    std::weak_ptr<EngineService> sizedDocument_;
    std::optional<uint64_t> sizedGeneration_;
    std::optional<std::pair<uint32_t, uint32_t>> selectionSize_;
    std::unique_ptr<RelayCommand<std::string>> setGridSpacingCommand_, setSnapDistanceCommand_;
};

}  // namespace zamo
