/*
 * Binds one parameterless command per panel to a small method that passes the panel's id to
 * ShowOrHidePanel, where the choice between showing and hiding is made. No visibility state is
 * kept here; it is read from the dock on each call.
 */
#pragma once

#include <string>

#include "shell/main/FeatureViewModel.h"
#include "shell/mvvm/RelayCommand.h"

namespace zamo {

// A forward declaration is enough because only a reference is stored; the source file includes the
// full type.
class DockViewModel;

// Each entry gives the command's type, its property name and the method it runs. The list is used
// twice, for the properties in the class and for the definitions in the source file, so a new
// toggle needs one entry here plus its method.
#define ZAMO_PANEL_TOGGLES_COMMANDS(C)                                                  \
    C(RelayCommand<>, ToggleBrushesPanelCommand, ToggleBrushesPanel, nullptr)           \
    C(RelayCommand<>, ToggleToolSettingsPanelCommand, ToggleToolSettingsPanel, nullptr) \
    C(RelayCommand<>, ToggleFiltersPanelCommand, ToggleFiltersPanel, nullptr)           \
    C(RelayCommand<>, TogglePropertiesPanelCommand, TogglePropertiesPanel, nullptr)     \
    C(RelayCommand<>, ToggleColorPaletteCommand, ToggleColorPalette, nullptr)           \
    C(RelayCommand<>, ToggleLayersCommand, ToggleLayers, nullptr)                       \
    C(RelayCommand<>, ToggleHistoryCommand, ToggleHistory, nullptr)                     \
    C(RelayCommand<>, ToggleNavigatorCommand, ToggleNavigator, nullptr)                 \
    C(RelayCommand<>, TogglePathsCommand, TogglePaths, nullptr)                         \
    C(RelayCommand<>, ToggleSlicesCommand, ToggleSlices, nullptr)                       \
    C(RelayCommand<>, ToggleResourcesCommand, ToggleResources, nullptr)                 \
    C(RelayCommand<>, ToggleTimelineCommand, ToggleTimeline, nullptr)

// The panel toggles of the Window menu and the panel keys: a panel behind
// another tab of its pane comes to the front, one in front hides, and a
// hidden one comes back where it was, in front.
class PanelTogglesViewModel final : public FeatureViewModel {
public:
    // The dock is borrowed, so it must outlive this object.
    PanelTogglesViewModel(EditorContext& context, DockViewModel& dock) : FeatureViewModel(context), dock_(dock) {}

    ZAMO_COMMAND_PROPERTIES(ZAMO_PANEL_TOGGLES_COMMANDS, PanelTogglesViewModel)

public:
    void Register(BindingRegistry& registry) override;

    // Expects the dock's own panel id, not a translated title, as the name is compared with the
    // active tab's.
    void ShowOrHidePanel(const std::string& panelName);
    void ToggleBrushesPanel() { ShowOrHidePanel("Brushes"); }
    void ToggleToolSettingsPanel() { ShowOrHidePanel("ToolSettings"); }
    void ToggleFiltersPanel() { ShowOrHidePanel("Filters"); }
    void TogglePropertiesPanel() { ShowOrHidePanel("Properties"); }
    // The id is "Color" although the command speaks of a palette; the dock's other callers use the
    // same id.
    void ToggleColorPalette() { ShowOrHidePanel("Color"); }
    void ToggleLayers() { ShowOrHidePanel("Layers"); }
    void ToggleHistory() { ShowOrHidePanel("History"); }
    void ToggleNavigator() { ShowOrHidePanel("Navigator"); }
    void TogglePaths() { ShowOrHidePanel("Paths"); }
    void ToggleSlices() { ShowOrHidePanel("Slices"); }
    void ToggleResources() { ShowOrHidePanel("Resources"); }
    void ToggleTimeline() { ShowOrHidePanel("Timeline"); }

private:
    DockViewModel& dock_;
};

}  // namespace zamo
