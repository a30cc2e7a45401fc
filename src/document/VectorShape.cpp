/*
 * Hashes a shape's variant index, common members and own members as one tuple.
 */
#include "document/VectorShape.h"

namespace zamo {

size_t Hash(const VectorShape& shape) {
    return std::visit(
        [&](const auto& kind) {
            return RecordHash(std::tuple_cat(std::make_tuple(shape.index()), kind.BaseTie(), kind.OwnTie()));
        },
        shape);
}

}  // namespace zamo
