#pragma once

#include "core/Event.h"
#include "shell/canvas/CanvasGeometry.h"
#include "shell/main/FeatureViewModel.h"

namespace zamo {

class LayerItemViewModel;
class LayersViewModel;

// The layers panel's zoom to a layer: the canvas showing the active
// document fits what the layer covers.
class LayerBoundsZoomViewModel final : public FeatureViewModel {
public:
    LayerBoundsZoomViewModel(EditorContext& context, LayersViewModel& layers);

    void Register(BindingRegistry&) override {}

    // Selects the row and asks the canvas to fit its opaque pixels (the
    // whole layer when none are, at least 1 x 1 at its offset).
    void ZoomToLayerBounds(LayerItemViewModel& row);
    // The document rectangle the canvas showing the active document fits.
    Event<const CanvasRect&> ZoomToBoundsRequested;

private:
    LayersViewModel& layers_;
};

}  // namespace zamo
