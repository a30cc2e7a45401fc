#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "shell/canvas/CanvasBackdrop.h"
#include "shell/canvas/CanvasCameraMode.h"
#include "shell/canvas/ICanvasView.h"
#include "shell/canvas/StatusReadoutsViewModel.h"
#include "shell/canvas/ViewAidsViewModel.h"
#include "shell/main/FeatureViewModel.h"
#include "shell/mvvm/RelayCommand.h"

namespace zamo {

class EngineService;
struct AppPreferencesData;

// The view state, one row each: the zoom on screen and the counter that asks
// the canvas to refit, the view rotation, the theme, typography, density and
// interface scale, the canvas preferences, and the grid.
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
    P(bool, GridEnabled, false, OnGridEnabledChanged, NoAction)                                                   \
    P(double, GridSpacing, 50.0, OnGridSpacingChanged, NoAction)

#define ZAMO_VIEW_COMMANDS(C)                                                      \
    C(RelayCommand<std::string>, SetThemeCommand, SetTheme, nullptr)               \
    C(RelayCommand<>, SetLightThemeCommand, SetLightTheme, nullptr)                \
    C(RelayCommand<>, SetDarkThemeCommand, SetDarkTheme, nullptr)                  \
    C(RelayCommand<>, ToggleThemeCommand, ToggleTheme, nullptr)                    \
    C(RelayCommand<>, ZoomInCommand, ZoomIn, nullptr)                              \
    C(RelayCommand<>, ZoomOutCommand, ZoomOut, nullptr)                            \
    C(RelayCommand<>, ZoomFitCommand, ZoomFit, nullptr)                            \
    C(RelayCommand<>, ZoomActualPixelsCommand, ZoomActualPixels, nullptr)          \
    C(RelayCommand<std::string>, ApplyZoomPresetCommand, ApplyZoomPreset, nullptr) \
    C(RelayCommand<std::string>, SetZoomPercentCommand, SetZoomPercent, nullptr)   \
    C(RelayCommand<>, UiScaleIncreaseCommand, UiScaleIncrease, nullptr)            \
    C(RelayCommand<>, UiScaleDecreaseCommand, UiScaleDecrease, nullptr)            \
    C(RelayCommand<>, UiScaleResetCommand, UiScaleReset, nullptr)                  \
    C(RelayCommand<>, RotateViewLeftCommand, RotateViewLeft, nullptr)              \
    C(RelayCommand<>, RotateViewRightCommand, RotateViewRight, nullptr)            \
    C(RelayCommand<>, ResetViewRotationCommand, ResetViewRotation, nullptr)        \
    C(RelayCommand<std::string>, SetUiDensityCommand, OnSetUiDensity, nullptr)     \
    C(RelayCommand<>, ToggleGridCommand, ToggleGrid, nullptr)

// How the documents are shown: zoom, view rotation and the grid of the
// canvas, and the look of the interface (theme, typography, density, scale).
// Its parts keep the other view aids (rulers, guides, view flips, snapping)
// and the status bar's readouts; it re-sends their notices as its own. It
// offers itself as ICanvasView.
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
    using FeatureViewModel::StatusMessageShown;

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

    // ---- The grid ----
    void ToggleGrid() { SetGridEnabled(!GridEnabled()); }
    // The text form, beside the generated setter of the same name.
    void SetGridSpacing(const std::string& value);
    // Its command, outside the table: the text form shares its name with
    // the generated setter.
    RelayCommand<std::string>& SetGridSpacingCommand();

    // ---- The parts ----
    ViewAidsViewModel& Aids() { return aids_; }
    const ViewAidsViewModel& Aids() const { return aids_; }
    StatusReadoutsViewModel& Readouts() { return readouts_; }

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
    // The grid says its new state in the status line.
    void OnGridEnabledChanged(bool value);
    void OnGridSpacingChanged(double value);

    std::string selectedThemeKey_;
    std::unique_ptr<RelayCommand<std::string>> setGridSpacingCommand_;
    ViewAidsViewModel aids_;
    StatusReadoutsViewModel readouts_;
    const std::array<FeatureViewModel*, 2> parts_;
};

}  // namespace zamo
