/*
 * Turns a pointer position into a colour for a wheel centred in the control. The constructor
 * derives ring and square from the smaller side, and ColorAt hit-tests against those stored
 * numbers. A hit replaces part of the base colour's HSL value, and ColorFromHsl converts the
 * result back to bytes.
 */
#include "shell/widgets/ColorWheelModel.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "composite/ColorOps.h"

namespace zamo {

ColorWheelGeometry::ColorWheelGeometry(double width, double height) {
    Size = std::min(width, height);
    CenterX = width / 2;
    CenterY = height / 2;
    InnerRadius = 0.28 * Size;
    OuterRadius = 0.44 * Size;
    Square = 1.5 * InnerRadius;
    SquareLeft = CenterX - Square / 2;
    SquareTop = CenterY - Square / 2;
}

WheelColor ColorFromHsl(double hueDegrees, double saturation, double lightness, uint8_t alpha) {
    const double s = std::clamp(saturation, 0.0, 1.0);
    const double l = std::clamp(lightness, 0.0, 1.0);
    double h = std::fmod(hueDegrees / 360.0, 1.0);
    // fmod keeps the sign, so this second pass lifts negative hues: -90 degrees gives -0.25, then
    // 0.75.
    h = std::fmod(h + 1.0, 1.0);
    const auto rgb = ColorOps::HslToRgb(static_cast<float>(h), static_cast<float>(s), static_cast<float>(l));
    auto channel = [](float v) { return static_cast<uint8_t>(std::clamp(std::nearbyint(v * 255.0), 0.0, 255.0)); };
    return {channel(rgb[0]), channel(rgb[1]), channel(rgb[2]), alpha};
}

HslValue HslOf(const WheelColor& color) {
    const auto hsl = ColorOps::RgbToHsl(color.R / 255.0f, color.G / 255.0f, color.B / 255.0f);
    return {hsl[0] * 360.0, hsl[1], hsl[2]};
}

std::optional<WheelColor> ColorWheelGeometry::ColorAt(double x, double y, const WheelColor& base,
                                                      double squareHue) const {
    if (!IsUsable()) return std::nullopt;
    const HslValue hsl = HslOf(base);
    // Tested before the ring because the square's corners lie about 1.06 inner radii from the
    // centre, inside the ring's band.
    if (x >= SquareLeft && x <= SquareLeft + Square && y >= SquareTop && y <= SquareTop + Square) {
        const double s = std::clamp((x - SquareLeft) / Square, 0.0, 1.0);
        const double l = std::clamp((SquareTop + Square - y) / Square, 0.0, 1.0);
        return ColorFromHsl(squareHue, s, l, base.A);
    }
    const double r = std::hypot(x - CenterX, y - CenterY);
    if (r < InnerRadius - 6 || r > OuterRadius + 8) return std::nullopt;
    // With y growing downward, straight up is -90; adding 90 makes it 0, and 360 more keeps fmod's
    // input positive.
    double hue = std::atan2(y - CenterY, x - CenterX) * 180 / std::numbers::pi + 90 + 360;
    hue = std::fmod(hue, 360.0);
    return ColorFromHsl(hue, hsl.Saturation, hsl.Lightness, base.A);
}

}  // namespace zamo
