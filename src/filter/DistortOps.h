#pragma once

#include "core/Json.h"

namespace zamo {

class Layer;

// Distortions that move whole columns or rows with wrap-around. Keys are
// strict: a wrong kind or a number that is not a 32-bit integer fails before
// any pixel changes.
namespace DistortOps {

// "amount" (default 30): each column slides down by its own draw from
// 0 .. amount - 1. "seed", when given, makes the drops repeatable, so a
// preview and the commit that follows it drip alike; without it each run
// draws anew.
void ApplyMelt(Layer& layer, const JsonValue* parameters);
// "amount" (default 40), "horizontal" (default true), "direction" (default 1):
// row y (or column x) shifts by direction x floor(y / height x amount).
void ApplyShear(Layer& layer, const JsonValue* parameters);

}  // namespace DistortOps

}  // namespace zamo
