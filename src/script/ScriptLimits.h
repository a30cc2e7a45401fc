#pragma once

#include <cstdint>

// What one script may ask for. A script may come from a chat model, so a
// count, a nesting or a loop beyond these is refused with a parse error
// rather than hanging the editor or exhausting its memory.

namespace zamo::ScriptLimits {

// Parentheses and unary minus signs nested in one expression.
inline constexpr int32_t MaxExpressionDepth = 256;
// Repeat passes, scatter points, curve steps and gradient bands of one line.
inline constexpr int32_t MaxCount = 100'000;
// Lines parsed, repeat passes included.
inline constexpr int64_t MaxSteps = 1'000'000;
// Actions, and points over all actions, of one parse.
inline constexpr int64_t MaxActions = 200'000;
inline constexpr int64_t MaxPoints = 4'000'000;
// The largest brush dab a script paints, in pixels.
inline constexpr float MaxBrushSize = 500;

}  // namespace zamo::ScriptLimits
