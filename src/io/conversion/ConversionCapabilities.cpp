/*
 * Looks up the fixed set of capability flags for a document format; nothing is computed or cached.
 */
#include "io/conversion/ConversionCapabilities.h"

#include "core/Errors.h"

namespace zamo {

ConversionCapabilities ConversionCapabilities::For(DocumentFormatKind kind) {
    switch (kind) {
        // Flags are matched by position, so reordering the struct's members changes their meaning
        // here. The shorter rows below leave the last flag at its default.
        case DocumentFormatKind::Zamo: return {true, true, false, true, true, true, true, true, true, true, true};
        case DocumentFormatKind::Psd: return {true, true, true, true, true, true, true, true, false, false};
        case DocumentFormatKind::Kra: return {true, true, false, false, false, false, false, false, true, false};
        case DocumentFormatKind::Gimp:
        case DocumentFormatKind::PaintNet:
        case DocumentFormatKind::Raster: return {};
    }
    // Reached only by a value that matches none of the cases.
    throw ArgumentOutOfRangeError("format", static_cast<double>(static_cast<int32_t>(kind)), "Unknown document format");
}

}  // namespace zamo
