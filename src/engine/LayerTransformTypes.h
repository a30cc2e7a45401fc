#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace zamo {

// What a layer transform did.
enum class TransformOutcome : int32_t {
    Applied = 0,
    // Nothing to do, or refused as the operation's rules say.
    Unchanged = 1,
    // The result would exceed 16384 pixels on a side: refused rather than
    // cut off.
    TooLarge = 2,
};

// What an alignment or distribution of layers did: how many of the layers
// given took part (a group with its layers counts once), how many of them
// moved and how many stayed because their position is locked.
struct ArrangeOutcome {
    int32_t Arranged = 0;
    int32_t Moved = 0;
    int32_t Locked = 0;
    friend bool operator==(const ArrangeOutcome&, const ArrangeOutcome&) = default;
};

// One dab of the liquify brush: its centre, its push and its reach.
struct LiquifyStamp {
    float X = 0;
    float Y = 0;
    float Dx = 0;
    float Dy = 0;
    float Radius = 0;
    float Strength = 0;
    friend bool operator==(const LiquifyStamp&, const LiquifyStamp&) = default;
};

// A canvas-sized selection mask a transform keeps to, or none for the whole
// layer.
using SelectionScope = std::optional<std::span<const uint8_t>>;

}  // namespace zamo
