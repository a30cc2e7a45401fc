/*
 * Converts single pixels between 8-bit RGB and mantissas that share a power-of-two exponent;
 * MantissaScale turns an exponent byte into the factor WriteRgba takes, while WriteRgbe derives
 * its own scale from the largest channel.
 */
#include "io/hdr/HdrRgbe.h"

#include <algorithm>
#include <cmath>

#include "core/Numerics.h"

namespace zamo::HdrRgbe {

double MantissaScale(uint8_t e, double exposure) {
    if (e == 0) return 0.0;
    return std::ldexp(1.0, int{e} - 136) / exposure;
}

void WriteRgba(uint8_t r, uint8_t g, uint8_t b, double scale, uint8_t* rgba) {
    rgba[0] = QuantizeByte(r * scale);
    rgba[1] = QuantizeByte(g * scale);
    rgba[2] = QuantizeByte(b * scale);
    rgba[3] = 255;
}

void WriteRgbe(uint8_t r, uint8_t g, uint8_t b, uint8_t* rgbe) {
    const double rf = r / 255.0, gf = g / 255.0, bf = b / 255.0;
    const double m = std::max({rf, gf, bf});
    if (m <= 0.0) {
        rgbe[0] = rgbe[1] = rgbe[2] = rgbe[3] = 0;
        return;
    }
    // frexp gives m = f * 2^k with f in [0.5, 1), so k = floor(log2 m) + 1
    // exactly, with none of log2's rounding at powers of two.
    int k = 0;
    // For grey 51, m = 0.2 = 0.8 x 2^-2, so k = -2, each mantissa is 0.2 x 1024 = 204.8, stored as
    // 205, and the exponent byte is 126.
    std::frexp(m, &k);
    const double scale = std::ldexp(1.0, k - 8);
    rgbe[0] = QuantizeMantissa(rf, scale);
    rgbe[1] = QuantizeMantissa(gf, scale);
    rgbe[2] = QuantizeMantissa(bf, scale);
    rgbe[3] = static_cast<uint8_t>(k + 128);
}

uint8_t QuantizeByte(double value) {
    const double v = value * 255.0;
    // The negated test also catches NaN, which would fail both plain comparisons and reach the
    // cast.
    if (!(v > 0.0)) return 0;
    if (v >= 255.0) return 255;
    return static_cast<uint8_t>(RoundAwayFromZero(v));
}

uint8_t QuantizeMantissa(double channel, double scale) {
    const double v = RoundAwayFromZero(channel / scale);
    if (v < 0.0) return 0;
    if (v > 255.0) return 255;
    return static_cast<uint8_t>(v);
}

}  // namespace zamo::HdrRgbe
