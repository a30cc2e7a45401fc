#pragma once

#include <cstdint>

namespace zamo::HdrRgbe {

// Per-pixel conversions between Radiance's shared-exponent RGBE quadruples and
// 8-bit RGBA, in double precision and without a gamma curve: linear values
// are clamped to 0..1 and scaled to 0..255.

// The linear value of one mantissa step of exponent byte e: 2^(e - 136)
// divided by the file's EXPOSURE (the factor already applied to the stored
// values, which reading undoes). Exponent 0 is black.
double MantissaScale(uint8_t e, double exposure);

// Three mantissas times their scale to four RGBA bytes; alpha is 255.
void WriteRgba(uint8_t r, uint8_t g, uint8_t b, double scale, uint8_t* rgba);

// One RGB triple (alpha is not stored) to four RGBE bytes. White gives
// 128, 128, 128, 129 and black 0, 0, 0, 0.
void WriteRgbe(uint8_t r, uint8_t g, uint8_t b, uint8_t* rgbe);

// A linear value to a byte: value x 255, 0 at or below 0 (and for NaN), 255 at
// or above 255, else rounded half away from zero.
uint8_t QuantizeByte(double value);

// A channel value (0..1) to a mantissa at the scale: channel / scale rounded
// half away from zero, clamped to 0..255.
uint8_t QuantizeMantissa(double channel, double scale);

}  // namespace zamo::HdrRgbe
