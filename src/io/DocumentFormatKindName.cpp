/*
 * Maps a format kind to its name by a switch without a default, so undeclared values fall through
 * to the number.
 */
#include "io/DocumentFormatKindName.h"

namespace zamo {

std::string ToString(DocumentFormatKind kind) {
    // Durv shares the value 0 with Zamo, so a case of its own would not compile.
    switch (kind) {
        case DocumentFormatKind::Zamo: return "Zamo";
        case DocumentFormatKind::Psd: return "Psd";
        case DocumentFormatKind::Kra: return "Kra";
        case DocumentFormatKind::Gimp: return "Gimp";
        case DocumentFormatKind::PaintNet: return "PaintNet";
        case DocumentFormatKind::Raster: return "Raster";
    }
    return std::to_string(static_cast<int32_t>(kind));
}

}  // namespace zamo
