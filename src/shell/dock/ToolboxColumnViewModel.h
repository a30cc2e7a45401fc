#pragma once

#include "shell/main/FeatureViewModel.h"
#include "shell/mvvm/RelayCommand.h"

namespace zamo {

// The toolbox column's fold:
//     P(Type, Name, Default, Hook, AfterChanged)
#define ZAMO_TOOLBOX_COLUMN_PROPERTIES(P) P(bool, IsToolboxExpanded, true, OnIsToolboxExpandedChanged, NoAction)

#define ZAMO_TOOLBOX_COLUMN_COMMANDS(C) C(RelayCommand<>, ToggleToolboxExpandedCommand, ToggleToolboxExpanded, nullptr)

// The toolbox column beside the canvas: folded to one narrow column of
// tools or expanded to two, and the colour squares at its foot, sized by the
// fold and by the view's density (ICanvasView).
class ToolboxColumnViewModel final : public FeatureViewModel {
public:
    explicit ToolboxColumnViewModel(EditorContext& context) : FeatureViewModel(context) {}

    ZAMO_REGISTERED_PROPERTIES(ZAMO_TOOLBOX_COLUMN_PROPERTIES)
    ZAMO_COMMAND_PROPERTIES(ZAMO_TOOLBOX_COLUMN_COMMANDS, ToolboxColumnViewModel)

public:
    void Register(BindingRegistry& registry) override;

    void ToggleToolboxExpanded() { SetIsToolboxExpanded(!IsToolboxExpanded()); }
    double ToolboxWidth() const { return IsToolboxExpanded() ? 62 : 34; }
    int ToolboxColumns() const { return IsToolboxExpanded() ? 2 : 1; }
    double SwatchForegroundSize() const;
    double SwatchBackgroundSize() const { return SwatchForegroundSize() - (IsToolboxExpanded() ? 6 : 4); }
    double SwatchGridSize() const {
        return SwatchBackgroundSize() + SwatchForegroundSize() - (IsToolboxExpanded() ? 6 : 4);
    }

private:
    void OnIsToolboxExpandedChanged(bool value);
};

}  // namespace zamo
