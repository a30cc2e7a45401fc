#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/Event.h"
#include "shell/dock/FloatingPanelHost.h"
#include "shell/dock/IFloatingPanels.h"
#include "shell/main/FeatureViewModel.h"
#include "shell/mvvm/RelayCommand.h"

namespace zamo {

class DockViewModel;

#define ZAMO_FLOATING_PANELS_COMMANDS(C)                                       \
    C(RelayCommand<std::string>, FloatPanelCommand, FloatPanel, nullptr)       \
    C(RelayCommand<std::string>, DockPanelBackCommand, DockPanelBack, nullptr) \
    C(RelayCommand<>, FloatBrushesCommand, FloatBrushes, nullptr)              \
    C(RelayCommand<>, FloatToolSettingsCommand, FloatToolSettings, nullptr)    \
    C(RelayCommand<>, FloatPropertiesCommand, FloatProperties, nullptr)        \
    C(RelayCommand<>, FloatFiltersCommand, FloatFilters, nullptr)              \
    C(RelayCommand<>, FloatColorPaletteCommand, FloatColorPalette, nullptr)    \
    C(RelayCommand<>, FloatLayersCommand, FloatLayers, nullptr)                \
    C(RelayCommand<>, FloatHistoryCommand, FloatHistory, nullptr)

// The panels popped out of the dock into windows of their own: a floated
// panel's zone reads "Floating" until its window asks to dock back, when it
// returns to the pane it came from. The layer style editor floats the same
// way without a zone. It offers itself as IFloatingPanels.
class FloatingPanelsViewModel final : public FeatureViewModel, public IFloatingPanels {
public:
    FloatingPanelsViewModel(EditorContext& context, DockViewModel& dock);

    ZAMO_COMMAND_PROPERTIES(ZAMO_FLOATING_PANELS_COMMANDS, FloatingPanelsViewModel)

public:
    void Register(BindingRegistry& registry) override;

    // Where panels float (set by the window that hosts the workspace).
    IFloatingPanelHost* FloatingPanelHost = nullptr;

    std::shared_ptr<IFloatingPanelWindow> GetFloatingWindow(std::string_view key) const;
    void FloatPanel(const std::string& panelName);
    void DockPanelBack(const std::string& panelName);
    void FloatBrushes() { FloatPanel("Brushes"); }
    void FloatToolSettings() { FloatPanel("ToolSettings"); }
    void FloatProperties() { FloatPanel("Properties"); }
    void FloatFilters() { FloatPanel("Filters"); }
    void FloatColorPalette() { FloatPanel("Color"); }
    void FloatLayers() { FloatPanel("Layers"); }
    void FloatHistory() { FloatPanel("History"); }
    // Opens the windows of panels that were floating when the layout was saved.
    void ReopenFloatingPanels();
    // Closes the panel's window without docking it back: the panel is being
    // placed elsewhere and its widget must leave the window first.
    void CloseFloatingWindow(std::string_view panelName);
    void FloatLayerStyle() override;
    // Closes the layer style's floating window when it is shown.
    void CloseLayerStyleFloatingWindow() override;

private:
    void OpenFloatingWindow(const std::string& panel);
    // Keeps the window under the key until it asks to dock back.
    void TrackFloatingWindow(const std::string& key, std::shared_ptr<IFloatingPanelWindow> window,
                             std::function<void()> afterDockBack);

    struct FloatingEntry {
        std::shared_ptr<IFloatingPanelWindow> Window;
        ScopedSubscription Subscription;
    };

    DockViewModel& dock_;
    std::map<std::string, FloatingEntry, std::less<>> floatingWindows_;
    // Windows that asked to dock back: kept until the next float, because
    // their event is still being raised when the entry is dropped.
    std::vector<FloatingEntry> retiredFloating_;
};

}  // namespace zamo
