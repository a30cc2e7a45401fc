#pragma once

namespace zamo {

// A rectangle by origin and size in floats.
struct RectF {
    float X = 0;
    float Y = 0;
    float Width = 0;
    float Height = 0;

    friend bool operator==(const RectF&, const RectF&) = default;
};

}  // namespace zamo
