// The right-click menu of the canvas, as a list the view turns into a
// toolkit menu; the transform session builds its own.
#include <string>
#include <utility>

#include "shell/canvas/CanvasController.h"
#include "shell/canvas/ICanvasWorkspace.h"
#include "shell/canvas/TransformController.h"
#include "shell/engine/EngineService.h"
#include "shell/i18n/I18nService.h"
#include "shell/tools/ToolKinds.h"

namespace zamo {

namespace {

// The layer's kind in the interface's language.
std::string LayerTypeName(LayerType type) {
    // Each listed kind returns from its own case, so the empty string below the switch is left for
    // a value outside the five.
    switch (type) {
        case LayerType::Raster: return I18n::Get("Ui.LayerTypes.Raster");
        case LayerType::Vector: return I18n::Get("Ui.LayerTypes.Vector");
        case LayerType::Text: return I18n::Get("Ui.LayerTypes.Text");
        case LayerType::Mask: return I18n::Get("Ui.LayerTypes.Mask");
        case LayerType::Group: return I18n::Get("Ui.LayerTypes.Group");
    }
    return "";
}

}  // namespace

// Builds the list afresh on each call from the workspace, the active layer, the current tool and
// the selection, so a menu kept from an earlier call can be out of date. Without a workspace there
// is nowhere to look commands up, and the list comes back empty.
std::vector<CanvasMenuItem> CanvasController::BuildCanvasContextMenu() {
    std::vector<CanvasMenuItem> menu;
    if (!context_.Workspace()) return menu;
    ICanvasWorkspace& workspace = *context_.Workspace();
    // The label travels as a translation key and the command is looked up by name. The lambda
    // holds the workspace by reference, which is enough because it is used only within this call.
    const auto command = [&workspace](std::string key, std::string_view name, std::string gesture = {}) {
        CanvasMenuItem item;
        item.TextKey = std::move(key);
        item.Gesture = std::move(gesture);
        item.Command = workspace.FindCommand(name);
        return item;
    };

    EngineService* engine = context_.Engine();
    // Null without an engine or when no layer has the active id; the whole layer section is then
    // left out.
    const Layer* layer = engine ? engine->Document().GetLayerById(engine->ActiveLayerId()) : nullptr;
    if (layer) {
        CanvasMenuItem header;
        header.Type = CanvasMenuItem::Kind::Header;
        // The header sets Text rather than TextKey because it joins the user's layer name to an
        // already translated kind, as in "Sky (Raster)" where that is the translation.
        header.Text = layer->Name + " (" + LayerTypeName(layer->Type) + ")";
        menu.push_back(std::move(header));
        // Mask and group layers match neither branch and get only the shared entries below.
        if (layer->Type == LayerType::Vector || layer->Type == LayerType::Text)
            menu.push_back(command("Ui.RasterizeLayer", "RasterizeLayerCommand"));
        else if (layer->Type == LayerType::Raster)
            menu.push_back(command("Ui.CanvasMenu.SelectPixels", "SelectPixelsFromSelectedLayerCommand"));
        menu.push_back(command("Ui.CanvasMenu.BlendingOptions", "OpenLayerStyleDialogCommand"));
        menu.push_back(command("Ui.CanvasMenu.LayerViaCopy", "DuplicateLayerCommand", "Ctrl+J"));
        menu.push_back(command("Ui.DeleteLayer", "DeleteLayerCommand"));
        // Added inside the condition, so a menu without a layer section does not start with a
        // separator.
        menu.push_back(CanvasMenuItem::Separator());
    }
    menu.push_back(command("Ui.Cut", "CutCommand", "Ctrl+X"));
    menu.push_back(command("Ui.Copy", "CopyCommand", "Ctrl+C"));
    menu.push_back(command("Ui.Paste", "PasteCommand", "Ctrl+V"));
    menu.push_back(command("Ui.PasteInPlace", "PasteInPlaceCommand", "Ctrl+Shift+V"));
    menu.push_back(command("Ui.PasteAsRaster", "PasteAsRasterCommand", "Ctrl+Alt+V"));
    menu.push_back(CanvasMenuItem::Separator());
    // The selection tools skip this whole block, closing separator included, which keeps two
    // separators from standing side by side.
    if (!ToolKinds::IsSelectionTool(context_.Tool())) {
        // This entry runs a callback instead of a workspace command. The callback captures this,
        // so it may be invoked only while the controller is alive.
        menu.push_back(CanvasMenuItem::Step("Ui.CanvasMenu.TransformTool", [this] { BeginFreeTransform(); }));
        menu.push_back(command("Ui.FlipHorizontal", "FlipHorizontalCommand"));
        menu.push_back(command("Ui.FlipVertical", "FlipVerticalCommand"));
        menu.push_back(command("Ui.CanvasMenu.RotateClockwise", "RotateClockwiseCommand"));
        menu.push_back(command("Ui.CanvasMenu.RotateCounterClockwise", "RotateCounterClockwiseCommand"));
        menu.push_back(command("Ui.CanvasMenu.Rotate180", "Rotate180Command"));
        menu.push_back(CanvasMenuItem::Separator());
    }
    menu.push_back(command("Ui.CanvasMenu.FillSelection", "FillSelectionCommand", "Shift+F5"));
    // Stroke and deselect need an existing selection mask, while the fill entry above is offered
    // without one.
    if (engine && engine->GetSelectionMask()) {
        menu.push_back(command("Ui.CanvasMenu.StrokeSelection", "StrokeSelectionCommand"));
        menu.push_back(command("Ui.Deselect", "DeselectCommand", "Ctrl+D"));
    }
    return menu;
}

std::vector<CanvasMenuItem> CanvasController::BuildContextMenu() {
    return context_.Tool() == ToolKind::Transform ? transform_->BuildContextMenu() : BuildCanvasContextMenu();
}

}  // namespace zamo
