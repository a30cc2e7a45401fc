#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/canvas/CanvasBackdrop.h"
#include "shell/mvvm/ObservableObject.h"
#include "shell/mvvm/RelayCommand.h"
#include "shell/mvvm/Task.h"
#include "shell/preferences/AiPreferencesViewModel.h"
#include "shell/settings/AppPreferencesData.h"
#include "shell/settings/SettingsData.h"
#include "shell/theme/ThemePreset.h"

namespace zamo {

// One theme button of the General page; IsSelected marks the theme in force.
class ThemeChoice final : public ObservableObject {
public:
    explicit ThemeChoice(const ThemePreset& preset) : preset_(preset) {}
    const ThemePreset& Preset() const { return preset_; }
    const std::string& Label() const { return preset_.Label; }
    bool IsSelected() const { return selected_; }
    void SetIsSelected(bool selected);

private:
    const ThemePreset& preset_;
    bool selected_ = false;
};

// One entry of a list the dialog offers: the stored value and its label.
template <typename T>
struct PreferenceOption {
    T Value{};
    std::string Label;
    bool operator==(const PreferenceOption&) const = default;
};

// One line of the fixed keyboard reference of the Shortcuts page.
struct ShortcutEntry {
    std::string Keys;
    std::string Description;
    bool operator==(const ShortcutEntry&) const = default;
};

// One hold-key tool row: the tool and the modifier that switches to it
// while held. A changed modifier is announced, then OnModifierChanged runs.
class TemporaryToolItem final : public ObservableObject {
public:
    TemporaryToolItem(std::string toolName, std::string description, std::string selectedModifier);
    const std::string& ToolName() const { return toolName_; }
    const std::string& Description() const { return description_; }
    const std::string& SelectedModifier() const { return modifier_; }
    void SetSelectedModifier(const std::string& modifier);
    std::function<void(TemporaryToolItem&)> OnModifierChanged;

private:
    std::string toolName_;
    std::string description_;
    std::string modifier_;
};

// The main window's size and whether it fits the screen's work area.
struct WindowSizeFacts {
    double Width = 0;
    double Height = 0;
    bool Fits = true;
};

// What the creator of the preferences model gives it. The three callbacks
// marked required are refused when missing; the others may be absent and
// are then skipped (changes stay in the records).
struct PreferencesInputs {
    double PanelWidth = 280;
    std::function<double(double)> ApplyPanelWidth;  // required: applies, clamps, saves; returns the width applied
    std::function<bool()> ResetLayout;              // required: true when the layout was reset
    std::function<WindowSizeFacts()> WindowSize;    // required
    double RenderScaling = 1;
    std::shared_ptr<AppPreferencesData> Preferences;
    std::function<void(const AppPreferencesData&)> ApplyPreferences;
    const ThemePreset* SelectedTheme = nullptr;
    std::function<void(const ThemePreset&)> ApplyTheme;
    std::shared_ptr<SettingsData> AiSettings;
    std::function<void(const SettingsData&)> ApplyAiSettings;
    std::function<std::string()> PerformanceSummary;
    std::function<Task<std::string>()> TestAiConnection;
    // Whether the desktop lets the compositor place windows (Wayland).
    bool IsWaylandSession = false;
};

// Edit > Preferences: edits one preferences record and one AI settings
// record in place; every accepted change goes out at once through the
// creator's callbacks, which make it take effect and save it. Building the
// model writes nothing and calls nothing, so opening the dialog changes
// nothing. The AI & Vision page is a view model of its own, whose notices
// this one re-sends.
class PreferencesViewModel final : public ObservableObject {
public:
    static constexpr double DefaultPanelWidth = 280;

    explicit PreferencesViewModel(PreferencesInputs inputs);

    // ---- General ----
    const std::vector<std::unique_ptr<ThemeChoice>>& ThemeOptions() const { return themeOptions_; }
    const ThemePreset& SelectedTheme() const { return *selectedTheme_; }
    // The very preset already selected changes nothing.
    void SetSelectedTheme(const ThemePreset& preset);
    RelayCommand<std::string>& SelectThemeCommand() { return selectTheme_; }
    double PanelWidth() const { return panelWidth_; }
    void SetPanelWidth(double width);
    std::string PanelWidthLabel() const;
    std::string PanelWidthHint() const;
    std::string WindowSizeLabel() const;
    std::string WindowPlacementLabel() const;

    // ---- Typography ----
    static const std::array<std::string_view, 4>& FontFamilyOptions();
    static const std::array<double, 9>& FontSizeOptions();
    std::string SelectedFontFamily() const { return prefs_->UiFontFamily.value_or(""); }
    void SetSelectedFontFamily(const NullableString& family);
    double UiFontSize() const { return prefs_->UiFontSize; }
    void SetUiFontSize(double size);
    double PanelFontSize() const { return prefs_->PanelFontSize; }
    void SetPanelFontSize(double size);

    // ---- Canvas ----
    static const std::array<PreferenceOption<CanvasBackdrop>, 4>& BackdropOptions();
    static const std::array<PreferenceOption<int32_t>, 7>& AutoSaveOptions();
    // The stored number, which may name no listed backdrop.
    int32_t SelectedBackdrop() const { return prefs_->CanvasBackdropKind; }
    void SetSelectedBackdrop(int32_t kind);
    // The option of the stored value, else the first.
    const PreferenceOption<CanvasBackdrop>& SelectedBackdropOption() const;
    void SetSelectedBackdropOption(const PreferenceOption<CanvasBackdrop>* option);
    int32_t AutoSaveMinutes() const { return prefs_->AutoSaveMinutes; }
    void SetAutoSaveMinutes(int32_t minutes);
    const PreferenceOption<int32_t>& SelectedAutoSaveOption() const;
    void SetSelectedAutoSaveOption(const PreferenceOption<int32_t>* option);
    std::string AutoSaveHint() const;
    // ShowLayerNames, SelectionAntiAlias, ScrollInvert, SpeedDynamics,
    // Stabilizer, PressureSensitivity, DebugOverlay by name.
    static const std::array<std::string_view, 7>& FlagNames();
    bool Flag(std::string_view name) const;
    void SetFlag(std::string_view name, bool value);

    // ---- AI & Vision ----
    AiPreferencesViewModel& Ai() { return *ai_; }
    const AiPreferencesViewModel& Ai() const { return *ai_; }

    // ---- Shortcuts ----
    static const std::vector<ShortcutEntry>& Shortcuts();
    static const std::array<std::string_view, 4>& AvailableTemporaryToolModifiers();
    const std::vector<std::unique_ptr<TemporaryToolItem>>& TemporaryToolBindings() const { return tools_; }
    RelayCommand<>& ResetTemporaryToolsCommand() { return resetTools_; }
    void ResetTemporaryTools();

    // ---- Performance ----
    std::string PerformanceSummary() const;

    // ---- Bottom bar ----
    const std::string& StatusText() const { return statusText_; }
    RelayCommand<>& ResetLayoutCommand() { return resetLayout_; }
    void ResetLayout();

    // Runs an action from the view; a failure becomes the status line.
    void Guarded(const std::function<void()>& action);

    // OK and Close: nothing to apply, every change is already saved.
    void Close() { RequestClose.Emit(); }
    Event<> RequestClose;

    const AppPreferencesData& Record() const { return *prefs_; }

private:
    void SyncThemeSelection();
    void ApplyTypographyAndPersist();
    void PersistPreferences();
    void OnTemporaryToolModifierChanged();

    PreferencesInputs in_;
    std::shared_ptr<AppPreferencesData> prefs_;
    std::shared_ptr<AiPreferencesViewModel> ai_;
    const ThemePreset* selectedTheme_ = nullptr;
    double panelWidth_ = DefaultPanelWidth;
    double renderScaling_ = 1;
    std::string statusText_;
    std::vector<std::unique_ptr<ThemeChoice>> themeOptions_;
    std::vector<std::unique_ptr<TemporaryToolItem>> tools_;
    RelayCommand<std::string> selectTheme_;
    RelayCommand<> resetTools_;
    RelayCommand<> resetLayout_;
};

}  // namespace zamo
