#pragma once

#include <cstdint>

#include "document/Layer.h"

namespace zamo {

class LayerItemViewModel;

// The layers panel's choice of layer, as the features around it read it
// (offered by the layers feature).
class ILayerSelection {
public:
    // The selected row; none without one.
    virtual LayerItemViewModel* SelectedLayer() const = 0;
    // Its layer's id; 0 for none.
    virtual uint64_t SelectedLayerId() const = 0;
    // Shows or hides the selected layer as its row's eye does.
    virtual void ToggleSelectedLayerVisible() = 0;
    // Adds or removes one lock aspect of the selected layer's effective
    // flags, as one history step.
    virtual void SetSelectedLayerLockAspect(LayerLockFlags aspect, bool enabled) = 0;
    // A solo view belongs to the step it was made in: a move through the
    // history ends it.
    virtual void ForgetSolo() = 0;

protected:
    ~ILayerSelection() = default;
};

}  // namespace zamo
