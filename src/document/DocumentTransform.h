#pragma once

#include <cstdint>
#include <string_view>

namespace zamo {

// A whole-document rotation or flip. The member name is part of the undo
// label.
enum class DocumentTransform : int32_t {
    Rotate90Clockwise = 0,
    Rotate90CounterClockwise = 1,
    Rotate180 = 2,
    FlipHorizontal = 3,
    FlipVertical = 4,
};

// The member name ("Rotate180"); empty for a value outside the enumeration.
std::string_view DocumentTransformName(DocumentTransform kind);

// True for the two quarter turns, which swap width and height.
constexpr bool SwapsAxes(DocumentTransform kind) {
    return kind == DocumentTransform::Rotate90Clockwise || kind == DocumentTransform::Rotate90CounterClockwise;
}

}  // namespace zamo
