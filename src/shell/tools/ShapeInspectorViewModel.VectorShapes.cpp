#include "shell/tools/ShapeInspectorViewModel.h"

#include <cmath>
#include <string>

#include "core/Guid.h"
#include "core/NumberText.h"
#include "core/Numerics.h"
#include "core/Unicode.h"
#include "document/VectorShapeExtensions.h"
#include "shell/engine/EngineService.h"
#include "vector/ShapeOutlines.h"
#include "vector/SvgTemplates.h"

namespace zamo {

namespace {

const std::vector<VectorShape>* VectorShapesOf(const Layer* layer) {
    if (!layer || layer->Type != LayerType::Vector) return nullptr;
    const auto* data = std::get_if<VectorData>(&layer->Data);
    return data ? &data->Shapes : nullptr;
}

}  // namespace

void ShapeInspectorViewModel::SelectLastVectorShape(const EngineService& engine) {
    const std::vector<VectorShape>* shapes = VectorShapesOf(engine.Engine().GetDocument().ActiveLayerRef());
    VectorShapeSelectionChanged(shapes && !shapes->empty() ? static_cast<int32_t>(shapes->size()) - 1 : -1);
}

void ShapeInspectorViewModel::DuplicateWithOffset() {
    const auto engine = Context().ActiveDocument();
    if (!engine) {
        SetStatusMessage("No open document");
        return;
    }
    if (hooks_.RefuseDuringSvgSession(engine.get(), "duplicate a shape")) return;
    const Layer* layer = engine->Engine().GetDocument().ActiveLayerRef();
    if (!VectorShapesOf(layer)) {
        SetStatusMessage("Select a vector shape to duplicate");
        return;
    }
    const VectorShape* selected = SelectedVectorShape();
    if (!selected) {
        SetStatusMessage("Select a shape to duplicate");
        return;
    }
    if (layer->Locked) {
        SetStatusMessage("The active layer is locked");
        return;
    }
    const std::string name = ShapeBase(*selected).Name;
    VectorShape copy = VectorShapeExtensions::CopiesWithNewIds(std::span(selected, 1), DuplicateWithOffsetPixels,
                                                               DuplicateWithOffsetPixels)[0];
    ShapeBase(copy).Name = name + " copy";
    engine->AddVectorShape(copy);
    SelectLastVectorShape(*engine);
    hooks_.RefreshLayers();
    SetStatusMessage("Duplicated '" + name + "' with a " + FormatFixed(DuplicateWithOffsetPixels, 0) + "-pixel offset");
}

void ShapeInspectorViewModel::DefineCustomShape() {
    const VectorShape* selected = SelectedVectorShape();
    if (!selected) {
        SetStatusMessage("Select a vector shape to define a custom shape");
        return;
    }
    const auto* markup = std::get_if<SvgShape>(selected);
    vector::CustomShapeTemplate shape;
    shape.Svg = markup ? markup->Svg : vector::SvgTemplates::FromOutline(vector::VectorOps::OutlinePoints(*selected));
    if (IsNullOrWhiteSpace(shape.Svg)) {
        SetStatusMessage("The selected shape has no outline to keep as a custom shape");
        return;
    }
    const VectorShapeBase& base = ShapeBase(*selected);
    std::string id = Guid::NewGuid().ToString();
    std::erase(id, '-');
    shape.Kind = "custom-" + id;
    shape.Label = IsNullOrWhiteSpace(base.Name) ? std::string("Custom Shape") : std::string(Trim(base.Name));
    if (!base.ShapeId.IsEmpty()) shape.SourceId = base.ShapeId.ToString();
    // The box the shape was taken from, in whole document pixels.
    const ShapeBox box = VectorShapeExtensions::NormalizedBounds(*selected);
    shape.Left = SaturateToInt32(std::floor(box.X1));
    shape.Top = SaturateToInt32(std::floor(box.Y1));
    shape.Right = SaturateToInt32(std::ceil(box.X2));
    shape.Bottom = SaturateToInt32(std::ceil(box.Y2));
    // Set first: a refusal or a failed save says so in its place.
    SetStatusMessage("Defined custom shape '" + shape.Label + "'");
    hooks_.KeepCustomShape(shape);
}

}  // namespace zamo
