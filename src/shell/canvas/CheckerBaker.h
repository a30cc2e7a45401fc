#pragma once

#include <cstdint>
#include <span>

namespace zamo {

struct CheckerColors {
    uint8_t CellAR = 0, CellAG = 0, CellAB = 0;
    uint8_t CellBR = 0, CellBG = 0, CellBB = 0;
};

// Flattens rows of straight-alpha RGBA pixels over a two-colour
// checkerboard into opaque pixels, for presenters that bake the
// transparency backdrop into the image.
namespace CheckerBaker {

inline constexpr int32_t DefaultCellSize = 12;

// rowY and columnX0 place the row on the board; the cell at (0, 0) has
// colour B. Bytes of destinationRow beyond the source length stay untouched.
void BakeRow(std::span<const uint8_t> sourceRow, std::span<uint8_t> destinationRow, int32_t rowY, int32_t columnX0,
             int32_t cellSize, const CheckerColors& colors);

}  // namespace CheckerBaker

}  // namespace zamo
