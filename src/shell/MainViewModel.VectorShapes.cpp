/*
 * Tracks which vector shape is selected and duplicates it. A selection is a row index together
 * with the engine and layer id it was made on, and SelectedVectorShape returns a shape only while
 * all three still fit the active document. DuplicateWithOffset reads the selection that way, adds
 * the copy through the engine and then selects it by the same route as a click on the canvas.
 */
#include <string>

#include "core/NumberText.h"
#include "document/VectorShapeExtensions.h"
#include "shell/EngineService.h"
#include "shell/MainViewModel.h"

namespace zamo {

namespace {

// Null means that this is no vector layer; a vector layer without shapes gives a pointer to an
// empty list.
const std::vector<VectorShape>* VectorShapesOf(const Layer* layer) {
    if (!layer || layer->Type != LayerType::Vector) return nullptr;
    const auto* data = std::get_if<VectorData>(&layer->Data);
    return data ? &data->Shapes : nullptr;
}

}  // namespace

void MainViewModel::VectorShapeSelectionChanged(const int32_t& index) {
    const auto engine = ActiveEngine();
    const Layer* layer = engine ? engine->Engine().GetDocument().ActiveLayerRef() : nullptr;
    // The engine pointer is kept for comparison only and never dereferenced. It and the layer id
    // are set before the index, so a reader woken by the index change sees a matching set.
    selectedVectorShapeEngine_ = engine.get();
    selectedVectorShapeLayerId_ = layer ? layer->Id : 0;
    SetSelectedVectorShapeRowIndex(index < 0 ? -1 : index);
}

const VectorShape* MainViewModel::SelectedVectorShape() const {
    const auto engine = ActiveEngine();
    if (!engine || engine.get() != selectedVectorShapeEngine_) return nullptr;
    const Layer* layer = engine->Engine().GetDocument().ActiveLayerRef();
    const std::vector<VectorShape>* shapes = VectorShapesOf(layer);
    const int32_t index = SelectedVectorShapeRowIndex();
    // A selection made on another layer is not this layer's shape.
    if (!shapes || layer->Id != selectedVectorShapeLayerId_ || index < 0 ||
        static_cast<size_t>(index) >= shapes->size())
        return nullptr;
    // Points into the layer's own list, so it must not be kept across a change to the shapes.
    return &(*shapes)[static_cast<size_t>(index)];
}

void MainViewModel::SelectLastVectorShape(const EngineService& engine) {
    const std::vector<VectorShape>* shapes = VectorShapesOf(engine.Engine().GetDocument().ActiveLayerRef());
    // With three shapes this selects index 2; it relies on a new shape being appended.
    VectorShapeSelectionChanged(shapes && !shapes->empty() ? static_cast<int32_t>(shapes->size()) - 1 : -1);
}

void MainViewModel::DuplicateWithOffset() {
    const auto engine = ActiveEngine();
    if (!engine) {
        SetStatusMessage("No open document");
        return;
    }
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
    // Copied now, because adding the shape below may move the list that selected points into.
    const std::string name = ShapeBase(*selected).Name;
    VectorShape copy = VectorShapeExtensions::CopiesWithNewIds(std::span(selected, 1), DuplicateWithOffsetPixels,
                                                               DuplicateWithOffsetPixels)[0];
    ShapeBase(copy).Name = name + " copy";
    // Closes any stroke still pending, so that it is recorded ahead of the duplicate.
    engine->Engine().CommitPendingStrokeHistory();
    engine->AddVectorShape(copy);
    SelectLastVectorShape(*engine);
    RefreshLayers();
    SetStatusMessage("Duplicated '" + name + "' with a " + FormatFixed(DuplicateWithOffsetPixels, 0) + "-pixel offset");
}

}  // namespace zamo
