#pragma once

#include <cstdint>

namespace zamo {

// The enumerated choices of layer effects. Effects store any value given to
// them; the renderer and the editor range-check what they read.

enum class BevelStyle : int32_t {
    InnerBevel = 0,
    OuterBevel = 1,
    Emboss = 2,
    PillowEmboss = 3,
    StrokeEmboss = 4,
};

// Bevel technique. Glows keep their technique in the same member: 0 softer,
// 1 precise.
enum class Technique : int32_t {
    Smooth = 0,
    ChiselHard = 1,
    ChiselSoft = 2,
};

// Bevel direction.
enum class Direction : int32_t {
    Up = 0,
    Down = 1,
};

enum class StrokePosition : int32_t {
    Inside = 0,
    Center = 1,
    Outside = 2,
};

enum class StrokeFillType : int32_t {
    Color = 0,
    Gradient = 1,
    Pattern = 2,
};

}  // namespace zamo
