#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "document/Point2.h"

// The displacement of one glyph cluster of warped text: each cluster moves
// rigidly, so a warp shows as glyphs stepping along a curve. Positions u, v
// run 0 to 1 across and down the text block; a bend of 100 gives the full
// amplitude (pixels), a negative one turns the displacement the other way.
namespace zamo::text::TextWarpShape {

// "none" for a null or blank name; otherwise trimmed, a leading "warp" (any
// case) dropped when more follows, lower-cased.
std::string NormalizeKind(std::optional<std::string_view> kind);
// (0, 0) for unknown styles; u and v are clamped to 0..1.
PointF Evaluate(std::optional<std::string_view> kind, float u, float v, float bend, float amplitude);
// A bound of |dx| and |dy| that Evaluate gives anywhere on the block; 0 for
// no warp.
float MaxDisplacement(std::optional<std::string_view> kind, float bend, float amplitude);

}  // namespace zamo::text::TextWarpShape
