#pragma once

#include <functional>

#include "shell/menus/KeyDispatch.h"

namespace zamo {

class IBindingSource;

// The key dispatch's view of the main view model, read by name: a name the
// view model does not offer answers as absent (no command, not visible).
class ViewModelKeyTarget final : public IKeyDispatchTarget {
public:
    explicit ViewModelKeyTarget(IBindingSource& viewModel);

    // Their owners install these (the canvas, the user's shortcut store, the
    // plugin host); without them nothing is taken.
    std::function<bool()> DeleteSelectedGuide;
    std::function<bool(const KeyChord&)> PresentationCapture;
    std::function<bool(const KeyChord&)> CustomShortcuts;
    std::function<std::optional<std::string>(std::string_view)> PluginShortcuts;
    std::function<void(std::string_view)> PluginActions;

    ICommand* FindCommand(std::string_view name) override;
    bool IsFullScreenActive() const override;
    bool HasActiveSvgSession() const override;
    std::string CurrentTool() const override;
    bool IsShapeTool() const override;
    bool IsQuickToolSizeVisible() const override;
    float QuickToolSize() const override;
    void SetQuickToolSize(float size) override;
    bool IsQuickToolOpacityVisible() const override;
    void SetQuickToolOpacity(double opacity) override;
    double BrushHardness() const override;
    void SetBrushHardness(double hardness) override;
    bool TryHandlePresentationCapture(const KeyChord& chord) override;
    bool TryDeleteSelectedGuide() override;
    bool TryDispatchCustomShortcut(const KeyChord& chord) override;
    std::optional<std::string> ResolvePluginShortcut(std::string_view gesture) override;
    void InvokePluginAction(std::string_view id) override;
    void SetStatusMessage(const std::string& message) override;

private:
    double Number(std::string_view name, double fallback) const;

    IBindingSource& viewModel_;
};

}  // namespace zamo
