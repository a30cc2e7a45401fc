/*
 * Defines the toolbox column's commands and registration, derives the swatch sizes from the fold
 * and the canvas density, and announces the five dependent sizes when the fold changes.
 */
#include "shell/dock/ToolboxColumnViewModel.h"

#include <string_view>

#include "shell/canvas/ICanvasView.h"
#include "shell/mvvm/BindingRegistry.h"

namespace zamo {

#define ZAMO_COMMAND_OWNER ToolboxColumnViewModel
ZAMO_DEFINE_COMMANDS(ZAMO_TOOLBOX_COLUMN_COMMANDS)
#undef ZAMO_COMMAND_OWNER

void ToolboxColumnViewModel::Register(BindingRegistry& registry) {
    RegisterProperties(registry);
    registry.AddCommands(*this);
}

double ToolboxColumnViewModel::SwatchForegroundSize() const {
    if (!IsToolboxExpanded()) return 16;
    const ICanvasView* view = Context().Find<ICanvasView>();
    // Without a canvas view 28 applies; compact gives foreground 22, background 16, grid 32.
    return view && view->IsUiDensityCompact() ? 22 : 28;
}

void ToolboxColumnViewModel::OnIsToolboxExpandedChanged(bool) {
    OnPropertyChanged("ToolboxWidth");
    OnPropertyChanged("ToolboxColumns");
    for (std::string_view name : {"SwatchGridSize", "SwatchForegroundSize", "SwatchBackgroundSize"})
        OnPropertyChanged(name);
}

}  // namespace zamo
