#pragma once

#include <cstdint>

#include "document/VectorShape.h"
#include "shell/engine/EngineEditFamily.h"

namespace zamo {

// EngineService's vector shapes and vector layers (VectorEdits.cpp).
class VectorEdits : public EngineEditFamily<VectorEdits> {
public:
    // The shape as a vector shape of the active vector layer, or of a new
    // vector layer when the active layer is none or locked; one undo step.
    void AddVectorShape(const VectorShape& shape);
    bool CutVectorLayerContents(uint64_t id);

protected:
    VectorEdits() = default;
};

}  // namespace zamo
