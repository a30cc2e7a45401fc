#pragma once

#include <cstdint>
#include <span>

#include "io/RgbaImage.h"

// Geometric and filtering operations on straight-alpha RGBA8 buffers. Every
// operation checks that the buffer holds exactly width x height x 4 bytes,
// returns a new buffer and leaves its input untouched.
namespace zamo::RgbaImageOps {

RgbaImage Rotate90Cw(std::span<const uint8_t> rgba, int32_t width, int32_t height);
RgbaImage Rotate90Ccw(std::span<const uint8_t> rgba, int32_t width, int32_t height);
RgbaImage Rotate180(std::span<const uint8_t> rgba, int32_t width, int32_t height);
RgbaImage FlipHorizontal(std::span<const uint8_t> rgba, int32_t width, int32_t height);
RgbaImage FlipVertical(std::span<const uint8_t> rgba, int32_t width, int32_t height);
// Turns pixels stored as an EXIF or TIFF orientation (1 to 8) says upright:
// 2 to 4 flip or turn by 180 degrees, 5 to 8 also swap width and height; any
// other value copies.
RgbaImage Orient(std::span<const uint8_t> rgba, int32_t width, int32_t height, uint16_t orientation);

// The rectangle must lie inside the image ("cropWidth" out of range otherwise).
RgbaImage Crop(std::span<const uint8_t> rgba, int32_t width, int32_t height, int32_t x, int32_t y, int32_t cropWidth,
               int32_t cropHeight);

// Alpha-weighted box averaging when either side shrinks, bilinear otherwise.
RgbaImage Resize(std::span<const uint8_t> rgba, int32_t width, int32_t height, int32_t targetWidth,
                 int32_t targetHeight);

// Separable Gaussian blur of every channel, edges clamped; sigma <= 0 copies.
RgbaImage GaussianBlur(std::span<const uint8_t> rgba, int32_t width, int32_t height, double sigma);

// RGB pushed away from a sigma-1 blur by `amount`; alpha kept.
RgbaImage UnsharpMask(std::span<const uint8_t> rgba, int32_t width, int32_t height, double amount);

// Throws the argument error for "rgba" unless the buffer holds exactly
// width x height x 4 bytes (computed in 64 bits), or a dimension is negative.
void CheckBuffer(std::span<const uint8_t> rgba, int64_t width, int64_t height);

}  // namespace zamo::RgbaImageOps
