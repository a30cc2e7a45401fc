/*
 * Hashes a style's kind index together with its record's own hash.
 */
#include "document/LayerStyles.h"

namespace zamo {

size_t Hash(const LayerStyle& style) {
    return std::visit([&](const auto& record) { return RecordHash(std::make_tuple(style.index(), record.Hash())); },
                      style);
}

}  // namespace zamo
