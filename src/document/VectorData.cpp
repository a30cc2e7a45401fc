/*
 * Hashes the shape count, then the shapes in drawing order, then the flowchart flag.
 */
#include "document/VectorData.h"

namespace zamo {

size_t VectorData::Hash() const {
    RecordHasher hasher;
    hasher.Add(Shapes.size());
    for (const VectorShape& shape : Shapes) hasher.Add(zamo::Hash(shape));
    hasher.Add(Connectable);
    return hasher.Value();
}

}  // namespace zamo
