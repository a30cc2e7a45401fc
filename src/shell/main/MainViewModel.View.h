/*
 * Declares the view-related part of the main view model as three macros, which the class expands
 * into its property table, its command table and its body. A command calls a method from the
 * members block, the method writes a property, and the hook named in that property's row carries
 * out the effects. The small inline queries are derived from the properties and have no storage,
 * so the hooks must announce them by name. The members block ends in its private section, so
 * declarations placed after its expansion are private until another access label.
 */
#pragma once

// The view state of MainViewModel: theme, typography, density, interface
// scale, zoom entry and view rotation. Its property and command tables are
// spliced into the view model's own tables.

#include <string>

#include "document/ColorMode.h"
#include "shell/canvas/CanvasBackdrop.h"

// Each row gives the type, the name, the starting value, the hook for a change and a last entry
// that is NoAction throughout. ZoomPercentText needs no hook because it is itself output, written
// by the zoom hook. FlickPanningEnabled has none either and is not part of the stored view
// preferences. The backdrop type is written with its full namespace since the property has the
// same name. Comments inside these macros must use the block form: lines are joined before
// comments are removed, so a line comment would swallow the rest of the table.
#define ZAMO_MAIN_VIEW_MODEL_VIEW_PROPERTIES(P)                                                                   \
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
    P(bool, FlickPanningEnabled, true, NoHook, NoAction)

// Each row gives the command type, the command name, the method it runs and a last entry that is
// nullptr throughout. The string commands pass their parameter as text and the methods validate
// it: an unknown theme or density is ignored, an unreadable zoom preset is dropped silently, and
// SetZoomPercent reports it. SetUiDensityCommand must name OnSetUiDensity, because the plain name
// is the property setter, which lacks that check. The scale commands stay harmless at the limits
// because ApplyUiScale clamps; CanIncreaseUiScale and CanDecreaseUiScale are separate readouts,
// with a small margin so that 2.0 and 0.5 count as reached despite rounding.
#define ZAMO_MAIN_VIEW_MODEL_VIEW_COMMANDS(C)                                      \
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
    C(RelayCommand<std::string>, SetUiDensityCommand, OnSetUiDensity, nullptr)

// The members of the view-state block, inside the class body.
#define ZAMO_MAIN_VIEW_MODEL_VIEW_MEMBERS                                                     \
public:                                                                                       \
    /* The hook of a property that only the preferences file keeps. */                        \
    void SavePreferencesOnChange(const auto&) { SaveAppPreferences(); }                       \
    static constexpr double ViewRotationStepDegrees = 15;                                     \
    /* Theme */                                                                               \
    void SetTheme(const std::string& presetKey);                                              \
    void SetLightTheme();                                                                     \
    void SetDarkTheme();                                                                      \
    void ToggleTheme();                                                                       \
    bool ApplyDefaultAppearanceIfUnchosen();                                                  \
    void NotifyThemeSensitiveConverters();                                                    \
    const std::string& SelectedThemeKey() const { return selectedThemeKey_; }                 \
    /* Zoom */                                                                                \
    static bool TryParseZoomPercent(std::string_view text, double& percent);                  \
    bool TrySetZoomPercent(std::string_view text);                                            \
    void SetZoomPercent(const std::string& text);                                             \
    void ApplyZoomPreset(const std::string& preset);                                          \
    void ZoomIn();                                                                            \
    void ZoomOut();                                                                           \
    void ZoomFit();                                                                           \
    void ZoomActualPixels();                                                                  \
    bool IsFitMode() const { return CanvasZoomMode() == CanvasCameraMode::Fit; }              \
    /* Interface scale */                                                                     \
    void ApplyUiScale(double requested);                                                      \
    void UiScaleIncrease();                                                                   \
    void UiScaleDecrease();                                                                   \
    void UiScaleReset();                                                                      \
    int UiScalePercent() const;                                                               \
    bool CanIncreaseUiScale() const { return UiScale() < 1.9999; }                            \
    bool CanDecreaseUiScale() const { return UiScale() > 0.5001; }                            \
    /* View rotation */                                                                       \
    static double NormalizeViewRotation(double value);                                        \
    void RotateViewLeft();                                                                    \
    void RotateViewRight();                                                                   \
    void ResetViewRotation();                                                                 \
    /* Density */                                                                             \
    /* The command behind SetUiDensityCommand (the property setter has the plain name). */    \
    void OnSetUiDensity(const std::string& density);                                          \
    bool IsUiDensityCompact() const { return UiDensity() == "Compact"; }                      \
    bool IsUiDensityComfortable() const { return !IsUiDensityCompact(); }                     \
    void SaveAppPreferencesUnlessLoading();                                                   \
    /* Status bar readouts */                                                                 \
    std::string CanvasDimensionsText() const;                                                 \
    static std::string ImageModeLabel(ColorMode mode);                                        \
    std::string ActiveImageModeText() const;                                                  \
    std::string ActiveImageBitDepthText() const;                                              \
    std::string ActiveImageModeChipText() const;                                              \
    std::string ActiveImageModeBadgeText() const;                                             \
    bool IsImageMode(ColorMode mode) const;                                                   \
    bool IsImageModeRgb() const { return IsImageMode(ColorMode::Rgb); }                       \
    bool IsImageModeGrayscale() const { return IsImageMode(ColorMode::Grayscale); }           \
    bool IsImageModeIndexed() const { return IsImageMode(ColorMode::Indexed); }               \
    bool IsImageModeBitmap() const { return IsImageMode(ColorMode::Bitmap); }                 \
    bool IsImageModeCmyk() const { return IsImageMode(ColorMode::Cmyk); }                     \
    const std::string& CursorPositionText() const { return cursorPositionText_; }             \
    void UpdateCursorCoordinates(int32_t x, int32_t y);                                       \
    void ClearCursorCoordinates();                                                            \
                                                                                              \
private:                                                                                      \
    void OnCanvasZoomChanged(double value);                                                   \
    void OnCanvasZoomModeChanged(CanvasCameraMode value);                                     \
    void OnCanvasViewRotationChanged(double value);                                           \
    void OnIsDarkThemeChanged(bool value);                                                    \
    void OnUiFontFamilyKeyChanged(const std::string& value);                                  \
    void OnUiFontSizeChanged(double value);                                                   \
    void OnPanelFontSizeChanged(double value);                                                \
    void OnUiDensityChanged(const std::string& value);                                        \
    void OnUiScaleChanged(double value);                                                      \
    void SetCursorPositionText(std::string text);                                             \
    /* Makes the readouts above readable by name (the status bar and title bar bind them). */ \
    void RegisterViewReadouts();                                                              \
    /* Reads and writes the view state's share of the preferences record. */                  \
    void RestoreViewPreferences();                                                            \
    void StoreViewPreferences(AppPreferencesData& record) const;                              \
    std::string selectedThemeKey_;                                                            \
    std::string cursorPositionText_;
