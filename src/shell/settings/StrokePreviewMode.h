#pragma once

#include <cstdint>

namespace zamo {

// How strokes are previewed while painting. Stored as its number; a stored
// number outside the members is kept as it is.
enum class StrokePreviewMode : int32_t { Auto = 0, FastPreview = 1, Line = 2, Normal = 3 };

}  // namespace zamo
