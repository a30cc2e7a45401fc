#include "document/DocumentEntries.h"

namespace zamo {

Layer* LayerAt(const LayerList& layers, int32_t index) {
    if (index < 0 || static_cast<size_t>(index) >= layers.size()) return nullptr;
    return layers[static_cast<size_t>(index)].get();
}

Layer* RecordedLayer(const LayerList& layers, uint64_t id, int32_t index) {
    for (const auto& layer : layers)
        if (layer->Id == id) return layer.get();
    return LayerAt(layers, index);
}

}  // namespace zamo
