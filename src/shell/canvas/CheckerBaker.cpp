/*
 * Blends one row of pixels over a checkerboard whose cell is picked per pixel from its board
 * position, after checking the arguments, so a rejected call writes nothing.
 */
#include "shell/canvas/CheckerBaker.h"

#include "core/Errors.h"

namespace zamo::CheckerBaker {

void BakeRow(std::span<const uint8_t> sourceRow, std::span<uint8_t> destinationRow, int32_t rowY, int32_t columnX0,
             int32_t cellSize, const CheckerColors& colors) {
    if (destinationRow.size() < sourceRow.size())
        throw ArgumentError("Destination row is smaller than the source row.", "destinationRow");
    if (sourceRow.size() % 4 != 0)
        throw ArgumentError("Row length must be a multiple of 4 (RGBA8888 pixels).", "sourceRow");
    if (cellSize <= 0) throw ArgumentOutOfRangeError("cellSize", "Checker cell size must be positive.");
    // Integer division truncates toward zero, so the cells touching an axis
    // on its negative side are almost twice as wide: the board is defined so.
    int64_t cellY = rowY / cellSize;
    size_t pixels = sourceRow.size() / 4;
    for (size_t i = 0; i < pixels; ++i) {
        // The sum is taken in 64 bits so that a large columnX0 cannot overflow.
        int64_t cellX = (static_cast<int64_t>(columnX0) + static_cast<int64_t>(i)) / cellSize;
        // Compared with 0 because an odd negative sum leaves -1, not 1.
        bool cellB = (cellX + cellY) % 2 == 0;
        uint8_t cell[3] = {cellB ? colors.CellBR : colors.CellAR, cellB ? colors.CellBG : colors.CellAG,
                           cellB ? colors.CellBB : colors.CellAB};
        const uint8_t* src = sourceRow.data() + 4 * i;
        uint8_t* dst = destinationRow.data() + 4 * i;
        uint32_t a = src[3];
        // Adding 127 rounds to nearest: 200 at alpha 128 over 100 gives 38427 / 255 = 150.
        for (int c = 0; c < 3; ++c) dst[c] = static_cast<uint8_t>((src[c] * a + cell[c] * (255 - a) + 127) / 255);
        dst[3] = 255;
    }
}

}  // namespace zamo::CheckerBaker
