#pragma once

#include <cstdint>
#include <vector>

namespace zamo {

enum class BrushTipTextureKind : int32_t { SoftDot = 0, Chalk = 1, Canvas = 2 };

// The three generated 32 x 32 bitmap tips of the built-in cards.
namespace BrushTipTextures {

constexpr int32_t StampSize = 32;

// 1,024 coverage bytes, row by row; any other kind gives the soft dot.
std::vector<uint8_t> Generate(BrushTipTextureKind kind);
std::vector<uint8_t> SoftDot();
std::vector<uint8_t> Chalk();
std::vector<uint8_t> Canvas();
// A repeatable grain value in 0..1 for a pixel.
float Hash(int32_t x, int32_t y);

}  // namespace BrushTipTextures

}  // namespace zamo
