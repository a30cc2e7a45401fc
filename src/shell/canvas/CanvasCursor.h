#pragma once

#include <cstdint>

namespace zamo {

// The cursor the canvas shows.
enum class CanvasCursor : int32_t {
    Arrow,
    IBeam,
    Cross,
    Move,
    Forbidden,
    Hand,
    Eyedropper,
    Bucket,
    SizeNorthSouth,
    SizeWestEast
};

}  // namespace zamo
