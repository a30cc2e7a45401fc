/*
 * Formats a slice's bounds and type as the panel's text; a type outside 1 to 3 keeps its number,
 * so 7 reads "type 7".
 */
#include "shell/panels/SliceRow.h"

namespace zamo {

std::string SliceRow::BoundsText() const {
    return std::to_string(X()) + "," + std::to_string(Y()) + " \xC2\xB7 " + std::to_string(Width()) + "x" +
           std::to_string(Height());
}

std::string SliceRow::DescribeType(int sliceType) {
    switch (sliceType) {
        case 1: return "image";
        case 2: return "no-image";
        case 3: return "table";
        default: return "type " + std::to_string(sliceType);
    }
}

}  // namespace zamo
