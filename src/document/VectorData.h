#pragma once

#include <tuple>
#include <vector>

#include "document/RecordSupport.h"
#include "document/VectorShape.h"

namespace zamo {

// The payload of a vector layer: its shapes, bottom to top in drawing order.
// A value: a copy owns its shape list, and equality compares the shapes.
struct VectorData {
    std::vector<VectorShape> Shapes;
    // The layer is a flowchart: shapes show connection ports and connectors
    // snap to them.
    bool Connectable = false;

    friend bool operator==(const VectorData&, const VectorData&) = default;
    size_t Hash() const;
};

}  // namespace zamo
