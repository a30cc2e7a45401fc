#pragma once

#include <cstdint>

namespace zamo {

// How a document is written as SVG.
enum class SvgExportProfile : int32_t {
    // Layers as editable groups and shapes.
    Editable = 0,
    // The same, written compactly.
    Optimized = 1,
    // The flattened canvas as one image.
    Flatten = 2,
};

}  // namespace zamo
