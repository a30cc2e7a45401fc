#pragma once

#include <cstdint>
#include <optional>

namespace zamo {

struct WheelColor {
    uint8_t R = 0, G = 0, B = 0, A = 255;
    friend bool operator==(const WheelColor&, const WheelColor&) = default;
};

// The geometry and picking of the HSL colour wheel: a hue ring (hue 0 at
// the top, growing clockwise) around a saturation-lightness square, sized
// from the control's width and height.
struct ColorWheelGeometry {
    ColorWheelGeometry(double width, double height);

    double Size, CenterX, CenterY, InnerRadius, OuterRadius, Square, SquareLeft, SquareTop;
    // Below 20 px nothing is drawn or picked.
    bool IsUsable() const { return Size >= 20; }

    // The colour a press at (x, y) picks when it edits `base`: in the square
    // a new saturation and lightness at `squareHue` (the hue the square
    // shows), on the ring (6 px inside to 8 px outside it) a new hue; none
    // elsewhere. The base colour's alpha is kept.
    std::optional<WheelColor> ColorAt(double x, double y, const WheelColor& base, double squareHue) const;
};

// Hue in degrees, saturation and lightness 0..1 (clamped) to a colour; each
// channel rounded half to even.
WheelColor ColorFromHsl(double hueDegrees, double saturation, double lightness, uint8_t alpha);
// Hue in degrees [0, 360), saturation and lightness 0..1.
struct HslValue {
    double Hue, Saturation, Lightness;
};
HslValue HslOf(const WheelColor& color);

}  // namespace zamo
