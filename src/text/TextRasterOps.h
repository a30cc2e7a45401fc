#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "document/Point2.h"

// Rotation of finished text rasters, in double precision; a positive angle
// turns clockwise on screen (y grows downward).
namespace zamo::text {

// Straight-alpha RGBA pixels, rows top to bottom.
struct TextRaster {
    std::vector<uint8_t> Pixels;
    int32_t Width = 0;
    int32_t Height = 0;
};

}  // namespace zamo::text

namespace zamo::text::TextRasterOps {

// The raster turned about its centre into a new one that holds it whole,
// sampled bilinearly. Colours are interpolated premultiplied by alpha, so
// the transparent pixels around glyphs do not tint their rotated edges.
TextRaster RotateRgba(std::span<const uint8_t> pixels, int32_t width, int32_t height, double angleDegrees);
// Where RotateRgba carries the source point (x, y).
PointF RotatedOrigin(int32_t srcWidth, int32_t srcHeight, int32_t dstWidth, int32_t dstHeight, double x, double y,
                     double angleDegrees);

}  // namespace zamo::text::TextRasterOps
