// The right-click menus of the canvas: the transform session's and the
// canvas's own, as lists the view turns into toolkit menus.
#include <string>
#include <utility>

#include "engine/Engine.h"
#include "shell/canvas/CanvasController.h"
#include "shell/canvas/ICanvasWorkspace.h"
#include "shell/engine/EngineService.h"
#include "shell/tools/ToolKinds.h"

namespace zamo {

namespace {

CanvasMenuItem Separator() {
    CanvasMenuItem item;
    item.Type = CanvasMenuItem::Kind::Separator;
    return item;
}

CanvasMenuItem Step(std::string key, std::function<void()> run, bool checked = false) {
    CanvasMenuItem item;
    item.TextKey = std::move(key);
    item.Run = std::move(run);
    item.Checked = checked;
    return item;
}

const char* LayerTypeName(LayerType type) {
    switch (type) {
        case LayerType::Raster: return "Raster";
        case LayerType::Vector: return "Vector";
        case LayerType::Text: return "Text";
        case LayerType::Mask: return "Mask";
        case LayerType::Group: return "Group";
    }
    return "";
}

}  // namespace

std::vector<CanvasMenuItem> CanvasController::BuildTransformContextMenu() {
    std::vector<CanvasMenuItem> menu;
    CanvasMenuItem header;
    header.Type = CanvasMenuItem::Kind::Header;
    header.TextKey = "Ui.CanvasMenu.TransformToolActions";
    menu.push_back(std::move(header));
    menu.push_back(Separator());
    constexpr std::pair<TransformMode, const char*> modes[] = {
        {TransformMode::Free, "Ui.CanvasMenu.Free"},       {TransformMode::Perspective, "Ui.CanvasMenu.Perspective"},
        {TransformMode::Warp, "Ui.CanvasMenu.Warp"},       {TransformMode::Cage, "Ui.CanvasMenu.Cage"},
        {TransformMode::Liquify, "Ui.CanvasMenu.Liquify"}, {TransformMode::Mesh, "Ui.CanvasMenu.Mesh"},
    };
    for (const auto& [mode, key] : modes)
        menu.push_back(Step(
            key, [this, mode = mode] { SwitchTransformMode(mode); }, mode == transformMode_));
    menu.push_back(Separator());
    menu.push_back(Step("Ui.CanvasMenu.MirrorHorizontal", [this] { MirrorTransform(true); }));
    menu.push_back(Step("Ui.CanvasMenu.MirrorVertical", [this] { MirrorTransform(false); }));
    menu.push_back(Step("Ui.CanvasMenu.Rotate90Clockwise", [this] { RotateTransformQuarter(true); }));
    menu.push_back(Step("Ui.CanvasMenu.Rotate90CounterClockwise", [this] { RotateTransformQuarter(false); }));
    menu.push_back(Separator());
    menu.push_back(Step("Ui.Apply", [this] { ApplyTransform(); }));
    menu.push_back(Step("Ui.Reset", [this] { ResetTransform(); }));
    return menu;
}

std::vector<CanvasMenuItem> CanvasController::BuildCanvasContextMenu() {
    std::vector<CanvasMenuItem> menu;
    if (!workspace_) return menu;
    ICanvasWorkspace& workspace = *workspace_;
    const auto command = [&workspace](std::string key, std::string_view name, std::string gesture = {}) {
        CanvasMenuItem item;
        item.TextKey = std::move(key);
        item.Gesture = std::move(gesture);
        item.Command = workspace.FindCommand(name);
        return item;
    };

    const Layer* layer = engine_ ? engine_->Engine().GetDocument().GetLayerById(engine_->ActiveLayerId()) : nullptr;
    if (layer) {
        CanvasMenuItem header;
        header.Type = CanvasMenuItem::Kind::Header;
        header.Text = layer->Name + " (" + LayerTypeName(layer->Type) + ")";
        menu.push_back(std::move(header));
        if (layer->Type == LayerType::Vector || layer->Type == LayerType::Text)
            menu.push_back(command("Ui.RasterizeLayer", "RasterizeLayerCommand"));
        else if (layer->Type == LayerType::Raster)
            menu.push_back(command("Ui.CanvasMenu.SelectPixels", "SelectPixelsFromSelectedLayerCommand"));
        menu.push_back(command("Ui.CanvasMenu.BlendingOptions", "OpenLayerStyleDialogCommand"));
        menu.push_back(command("Ui.CanvasMenu.LayerViaCopy", "DuplicateLayerCommand", "Ctrl+J"));
        menu.push_back(command("Ui.DeleteLayer", "DeleteLayerCommand"));
        menu.push_back(Separator());
    }
    menu.push_back(command("Ui.Cut", "CutCommand", "Ctrl+X"));
    menu.push_back(command("Ui.Copy", "CopyCommand", "Ctrl+C"));
    menu.push_back(command("Ui.Paste", "PasteCommand", "Ctrl+V"));
    menu.push_back(command("Ui.PasteInPlace", "PasteInPlaceCommand", "Ctrl+Shift+V"));
    menu.push_back(command("Ui.PasteAsRaster", "PasteAsRasterCommand", "Ctrl+Alt+V"));
    menu.push_back(Separator());
    if (!ToolKinds::IsSelectionTool(tool_)) {
        // The tool change opens the session.
        menu.push_back(Step("Ui.CanvasMenu.TransformTool", [this] {
            SetTool(ToolKind::Transform);
            if (workspace_) workspace_->SetCurrentTool(tool_);
        }));
        menu.push_back(command("Ui.FlipHorizontal", "FlipHorizontalCommand"));
        menu.push_back(command("Ui.FlipVertical", "FlipVerticalCommand"));
        menu.push_back(command("Ui.CanvasMenu.RotateClockwise", "RotateClockwiseCommand"));
        menu.push_back(command("Ui.CanvasMenu.RotateCounterClockwise", "RotateCounterClockwiseCommand"));
        menu.push_back(command("Ui.CanvasMenu.Rotate180", "Rotate180Command"));
        menu.push_back(Separator());
    }
    menu.push_back(command("Ui.CanvasMenu.FillSelection", "FillSelectionCommand", "Shift+F5"));
    if (engine_ && engine_->GetSelectionMask()) {
        menu.push_back(command("Ui.CanvasMenu.StrokeSelection", "StrokeSelectionCommand"));
        menu.push_back(command("Ui.Deselect", "DeselectCommand", "Ctrl+D"));
    }
    return menu;
}

std::vector<CanvasMenuItem> CanvasController::BuildContextMenu() {
    return tool_ == ToolKind::Transform ? BuildTransformContextMenu() : BuildCanvasContextMenu();
}

}  // namespace zamo
