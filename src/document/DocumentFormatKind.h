#pragma once

#include <cstdint>

namespace zamo {

// The kinds of document file the system knows. Durv is the legacy name of
// the native kind.
enum class DocumentFormatKind : int32_t {
    Zamo = 0,
    Durv = 0,
    Psd = 1,
    Kra = 2,
    Gimp = 3,
    PaintNet = 4,
    Raster = 5,
};

}  // namespace zamo
