#pragma once

#include <cstdint>

#include "document/VectorShape.h"

namespace zamo {

class EngineService;

// The vector shape chosen on the active layer, as the features around the
// shape inspector read and set it (offered by the shape inspector).
class IShapeSelection {
public:
    // None when no shape is chosen or it is gone.
    virtual const VectorShape* SelectedVectorShape() const = 0;
    virtual int32_t SelectedVectorShapeIndex() const = 0;
    // Chooses the shape at the index of the active layer; -1 for none.
    virtual void VectorShapeSelectionChanged(const int32_t& shapeIndex) = 0;
    virtual void ClearVectorShapeSelection() = 0;
    // Chooses the last shape of the document's active vector layer.
    virtual void SelectLastVectorShape(const EngineService& document) = 0;
    // After a shape tool setting the inspector shows changed.
    virtual void ToolStyleChanged() = 0;

protected:
    ~IShapeSelection() = default;
};

}  // namespace zamo
