#include "shell/engine/VectorEdits.h"

#include "shell/engine/EngineEditing.h"

namespace zamo {

void VectorEdits::AddVectorShape(const VectorShape& shape) {
    Core().AddVectorShape(shape);
    Refresh();
}

bool VectorEdits::CutVectorLayerContents(uint64_t id) {
    const bool cut = Core().CutVectorLayerContents(id);
    RefreshAndNotifyOnce();
    return cut;
}

}  // namespace zamo
